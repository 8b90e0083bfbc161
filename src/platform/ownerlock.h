#pragma once
// The mark that the maker of a hidden temporary file is still running: an advisory lock (flock)
// on the file, taken when it is created and held through a descriptor of its own, so that closing
// the written file keeps it until the file has its final name. The system frees it when the
// maker ends in any way, so no process id is needed (those are reused, and other hosts have
// their own).
#include <string>

class Disk;

class OwnerLock {
  public:
    OwnerLock() = default;
    OwnerLock(const OwnerLock &) = delete;
    OwnerLock &operator=(const OwnerLock &) = delete;
    OwnerLock(OwnerLock &&other) noexcept : fd(other.fd) { other.fd = -1; }
    OwnerLock &operator=(OwnerLock &&other) noexcept;
    ~OwnerLock() { release(); }

    // Locks the file just created through `disk`, open at descriptor `file` (which stays the
    // caller's). False when the file was removed before the lock was taken (taken for a
    // left-over), or no descriptor is left for the lock.
    bool take(Disk &disk, int file);
    void release();

  private:
    int fd = -1;
};

// True when no running process holds the owner lock of the regular file at host path `path`; it
// is then removed through `disk`. A symbolic link is neither followed nor removed.
bool removeifownerended(Disk &disk, const std::string &path);
