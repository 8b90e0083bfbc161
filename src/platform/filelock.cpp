#include "platform/filelock.h"

#include <cerrno>
#include <sys/file.h>

#include "platform/signals.h"

namespace {

// How long a waiting run sleeps between tries; a signal ends the sleep early.
constexpr int RETRY_MILLISECONDS = 20;

} // namespace

LockResult trylockexclusive(int fd) {
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return LockResult::taken;
    return errno == EWOULDBLOCK ? LockResult::busy : LockResult::failed;
}

LockResult lockexclusive(int fd) {
    int result;
    do
        result = ::flock(fd, LOCK_EX);
    while (result != 0 && errno == EINTR);
    return result == 0 ? LockResult::taken : LockResult::failed;
}

LockResult waitlockexclusive(int fd) {
    // A blocking flock would not see the signal: the handler lets system calls go on.
    for (;;) {
        LockResult result = trylockexclusive(fd);
        if (result != LockResult::busy)
            return result;
        if (stoprequested() != 0)
            return LockResult::stopped;
        pausebriefly(RETRY_MILLISECONDS);
    }
}
