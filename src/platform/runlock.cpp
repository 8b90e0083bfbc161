#include "platform/runlock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/dircache.h"

RunLock::~RunLock() {
    if (fd >= 0)
        ::close(fd); // closing the file releases the lock
}

bool RunLock::openfile() {
    if (fd >= 0)
        return true;
    // Through the listing cache: the first run creates the file, and the cache would otherwise
    // take the directory as changed by another program.
    beforechange(name);
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    afterchange(name);
    return fd >= 0;
}

bool RunLock::trylock() {
    return openfile() && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool RunLock::lock() {
    if (!openfile())
        return false;
    int result;
    do
        result = ::flock(fd, LOCK_EX);
    while (result != 0 && errno == EINTR);
    return result == 0;
}
