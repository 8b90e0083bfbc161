#include "platform/runlock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RunLock::~RunLock() {
    if (fd >= 0)
        ::close(fd); // closing the file releases the lock
}

Result<void> RunLock::open(bool create) {
    // Never through a symbolic link, and without waiting should the name be a FIFO.
    fd = ::open(name.c_str(), O_RDWR | (create ? O_CREAT : 0) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                0644);
    int error = errno;
    if (fd < 0)
        return error == ELOOP ? Failure{"It is a symbolic link", error} : systemfailure(error);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fd = -1;
        return Failure{"It is not a regular file"};
    }
    return succeeded();
}

LockResult RunLock::trylock() {
    return fd < 0 ? LockResult::failed : trylockexclusive(fd);
}

LockResult RunLock::lock() {
    return fd < 0 ? LockResult::failed : waitlockexclusive(fd);
}
