#pragma once
// One run at a time: an advisory lock on a lock file in the current directory (beside
// "Garvelin.cfg"), held from the start of the run to its end. It fails closed: a lock file
// that cannot be made and locked as a regular file stops the run before it touches anything.
//
// The lock file also tells how the last run that held it ended: it holds CLEAN_END_MARK after a
// run that left nothing unfinished behind, and nothing while a run works or after one that was
// stopped by force, so that only a run after such a one searches for unfinished files.
#include <string>
#include <string_view>

#include "platform/filelock.h"
#include "platform/result.h"

class RunLock {
  public:
    explicit RunLock(std::string hostfile) : name(std::move(hostfile)) {}
    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;
    ~RunLock();
    // Opens the lock file, creating it when missing unless `create` is false; the failure tells
    // why it cannot be used ("Is a directory", "It is a symbolic link", ...).
    Result<void> open(bool create = true);
    // Takes the lock without waiting: taken, busy (another run holds it) or failed.
    LockResult trylock();
    // Waits until the lock is free and takes it: taken, failed or stopped (a stop signal).
    LockResult lock();

    // Whether the lock file held the mark of a clean end when the lock was taken.
    bool endedcleanly() const { return cleanend; }
    // Takes the mark away before the run makes anything that it could leave unfinished, synced
    // when `sync`, so that a run stopped from then on is known as one.
    Result<void> markworking(bool sync);
    // Marks the clean end of the run (the mark need not be synced: without it, the next run
    // only searches for unfinished files in vain).
    void markended();

  private:
    LockResult readmark(LockResult result);

    std::string name;
    int fd = -1;
    bool cleanend = false;
    bool empty = true; // the file holds nothing (no mark either)
};

inline constexpr std::string_view CLEAN_END_MARK = "Ended cleanly.\n";
