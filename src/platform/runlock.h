#pragma once
// One run at a time: an advisory lock on a lock file in the current directory (beside
// "Garvelin.cfg"), held from the start of the run to its end.
#include <string>

class RunLock {
  public:
    explicit RunLock(std::string hostfile) : name(std::move(hostfile)) {}
    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;
    ~RunLock();
    // True when the lock file can be opened (created when missing).
    bool usable() { return openfile(); }
    // Takes the lock without waiting; false when another run holds it.
    bool trylock();
    // Waits until the lock is free and takes it; false when the lock file cannot be used.
    bool lock();

  private:
    bool openfile();
    std::string name;
    int fd = -1;
};
