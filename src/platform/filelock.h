#pragma once
// Advisory locks (flock) on open descriptors: held by the open file, released when its last
// descriptor is closed, so a run that ends in any way (a kill too) frees them.

enum class LockResult {
    taken,
    busy,    // another process holds it
    failed,  // the file system cannot lock it
    stopped, // a stop signal came while waiting
};

// Takes the exclusive lock without waiting.
LockResult trylockexclusive(int fd);
// Waits until the exclusive lock is free and takes it, for a lock that is held only for moments.
LockResult lockexclusive(int fd);
// Waits until the exclusive lock is free and takes it. Tries again every few milliseconds and
// gives up with `stopped` once a stop signal has come, so that SIGTERM ends a waiting run.
LockResult waitlockexclusive(int fd);
