#pragma once
// One run at a time: an advisory lock on a lock file in the current directory (beside
// "Garvelin.cfg"), held from the start of the run to its end. It fails closed: a lock file
// that cannot be made and locked as a regular file stops the run before it touches anything.
#include <string>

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

  private:
    std::string name;
    int fd = -1;
};
