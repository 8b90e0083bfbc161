#pragma once
// The Disk of a dry run: it reads the host and keeps every change the run makes in memory, so
// that the run reads its own changes back (files moved, lists rewritten, reports written and
// read for their announcement, directories made) while the host stays exactly as it was.
//
// Each changed host path holds one node: removed, a directory made, a file in memory (a memfd,
// so readers and writers work on a real descriptor), or a host file that a rename brought there.
// A host file opened for writing is first copied into memory. The failures a run can meet are
// told as the host would tell them: a missing directory, a name taken, a directory the user
// cannot write, a rename across file systems (so the run copies, as it would). A full disk is
// not foreseen. Nothing here needs to reach the disk, so a sync of it has nothing to do.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/disk.h"

class OverlayDisk : public Disk {
  public:
    std::optional<struct stat> linkstatus(const std::string &host) override;
    std::optional<struct stat> status(const std::string &host) override;
    std::optional<struct stat> openstatus(int fd) override;
    std::optional<std::vector<HostEntry>> readdirectory(const std::string &dir,
                                                        DirStamp *stamp) override;
    std::optional<DirStamp> directorystamp(const std::string &dir) override;
    int openfile(const std::string &host, int flags, unsigned mode = 0) override;
    int openunnamedfile(const std::string &dir, int flags, unsigned mode) override;
    int opendirectory(const std::string &dir) override;
    bool setmodified(const std::string &host, std::int64_t seconds,
                     std::int64_t nanoseconds) override;
    // The host's events do not tell of the changes kept in memory: nothing is watched.
    int watchdirectory(const std::string &) override { return -1; }

  protected:
    bool renamefile(const std::string &from, const std::string &to) override;
    bool renamefilenoreplace(const std::string &from, const std::string &to) override;
    bool linkfile(int fd, const std::string &to) override;
    bool removefile(const std::string &host) override;
    bool makedir(const std::string &host) override;

  private:
    // A file that exists only in memory; its descriptor is closed with the last node using it.
    struct Memory {
        explicit Memory(int descriptor) : fd(descriptor) {}
        Memory(const Memory &) = delete;
        Memory &operator=(const Memory &) = delete;
        ~Memory();
        int fd;
        int names = 0; // the nodes that name it
    };
    struct Node {
        enum class Kind { removed, directory, memory, host } kind = Kind::removed;
        std::shared_ptr<Memory> memory; // memory: its bytes; directory: stands in for locking
        std::string host;               // host: the host path of the file shown here
        std::uint64_t inode = 0;        // directory: its made-up identity
    };
    // The changed names of one directory, by name.
    using Names = std::map<std::string, Node>;

    // The node of a host path, nullptr when the host shows through.
    Node *node(const std::string &host);
    // Puts `made` at host path `host`, in place of what was there.
    void place(const std::string &host, Node made);
    // What the host path holds as lstat would tell it, and whether it is a directory.
    std::optional<struct stat> statofnode(const Node &at, bool follow);
    bool isdirectory(const std::string &host);
    // Fails with errno when a name cannot be made or removed in directory `dir`.
    bool changeable(const std::string &dir);
    // The device that host path's directory lies on, as a rename sees it.
    std::optional<std::uint64_t> device(const std::string &dir);
    // The node's file in memory, copied from the host when it is a host file.
    std::shared_ptr<Memory> inmemory(const std::string &host, Node &at);
    std::shared_ptr<Memory> copied(const std::string &host);
    std::shared_ptr<Memory> created();
    // A new descriptor of a file in memory, with the access and state flags of `flags`.
    static int reopen(const Memory &memory, int flags);

    std::map<std::string, Names> changed; // by host directory
    // The files in memory by device and inode, for openstatus.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::weak_ptr<Memory>> memories;
    std::uint64_t madeinodes = 0;
};
