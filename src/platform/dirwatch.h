#pragma once
// Watches on host directories (inotify): after a watch is set, every entry made in the directory
// or removed from it is told as an event, whoever on this host made the change. A Disk that keeps
// a directory's listing across the run's own changes uses them to know that no other process has
// changed the directory since it was read, without reading it again.
#include <string>
#include <vector>

struct WatchEvent {
    enum class Kind {
        made,     // created, linked or made a directory
        gone,     // unlinked
        movedin,  // renamed into the directory
        movedout, // renamed out of it (or to another name in it, with a movedin)
        lost,     // the watch ended or missed events: nothing is known of the directory any more
    };
    int watch = -1; // -1 with `lost`: the queue overflowed, every watch may have missed events
    Kind kind = Kind::lost;
    std::string name; // the entry's name; empty for `lost`
};

class DirectoryWatch {
  public:
    DirectoryWatch() = default;
    DirectoryWatch(const DirectoryWatch &) = delete;
    DirectoryWatch &operator=(const DirectoryWatch &) = delete;
    ~DirectoryWatch();

    // Sets a watch on the host directory `dir` (symbolic links followed); its number, the same
    // for every path of one directory, or -1 when it cannot be watched. A directory on a file
    // system that other hosts change too (NFS, SMB, FUSE, ...) is not watched: their changes
    // make no event here.
    int watch(const std::string &dir);
    // The events since the last call, in the order of the changes.
    std::vector<WatchEvent> take();

  private:
    int fd = -1;
    bool unavailable = false; // inotify could not be set up: no watch is tried again
};
