#pragma once
// Runs of different working directories that share a directory take turns in it: an advisory
// lock (flock) on the directory's own descriptor, so no lock file appears in it.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/filelock.h"

struct DirectoryIdentity {
    std::uint64_t device = 0, inode = 0;
    auto operator<=>(const DirectoryIdentity &) const = default;
};

// The directory locks of one run. Each directory is opened once and stays open to the end of
// the run; a lock is let go by unlocking it, so no second descriptor of the run can ever wait
// for a lock that the run holds itself.
class DirectoryLocks {
  public:
    DirectoryLocks() = default;
    DirectoryLocks(const DirectoryLocks &) = delete;
    DirectoryLocks &operator=(const DirectoryLocks &) = delete;
    ~DirectoryLocks();

    // The identity of host directory `hostdir`, opened for locking through `disk`; none when it
    // is not there.
    std::optional<DirectoryIdentity> open(Disk &disk, const std::string &hostdir);
    // True while the run holds the directory's lock.
    bool held(const DirectoryIdentity &directory) const;
    // Takes the lock of an opened directory without waiting: taken, busy or failed.
    LockResult trylock(const DirectoryIdentity &directory);
    // Waits until it is free and takes it: taken, failed or stopped (a stop signal came).
    LockResult lock(const DirectoryIdentity &directory);
    void unlock(const DirectoryIdentity &directory);

  private:
    struct Opened {
        DirectoryIdentity identity;
        int fd;
        bool locked;
    };
    Opened *find(const DirectoryIdentity &directory);
    LockResult take(const DirectoryIdentity &directory, LockResult (*how)(int));
    std::vector<Opened> opened;
};

// A directory's lock for a while: taken by wait (unless the run holds it already) and let go
// when the turn ends.
class DirectoryTurn {
  public:
    explicit DirectoryTurn(DirectoryLocks &l) : locks(l) {}
    DirectoryTurn(const DirectoryTurn &) = delete;
    DirectoryTurn &operator=(const DirectoryTurn &) = delete;
    ~DirectoryTurn() {
        if (mine)
            locks.unlock(*mine);
    }
    // As DirectoryLocks::lock.
    LockResult wait(const DirectoryIdentity &directory) {
        if (locks.held(directory))
            return LockResult::taken;
        LockResult result = locks.lock(directory);
        if (result == LockResult::taken)
            mine = directory;
        return result;
    }

  private:
    DirectoryLocks &locks;
    std::optional<DirectoryIdentity> mine;
};
