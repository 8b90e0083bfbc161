#include "platform/ownerlock.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/filelock.h"

OwnerLock &OwnerLock::operator=(OwnerLock &&other) noexcept {
    if (this != &other) {
        release();
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

bool OwnerLock::take(int file) {
    release();
    fd = fcntl(file, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // On a file system that cannot lock, the file goes unmarked: a starting run then leaves it.
    if (lockexclusive(fd) != LockResult::taken)
        release();
    // A starting run that looked at the file just before the lock was taken may have removed
    // it; then it has no link any more, and the caller makes another.
    struct stat st;
    if (fstat(file, &st) != 0 || st.st_nlink == 0) {
        release();
        return false;
    }
    return true;
}

void OwnerLock::release() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool removeifownerended(const std::string &path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened, now;
    bool gone = false;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        trylockexclusive(fd) == LockResult::taken && lstat(path.c_str(), &now) == 0 &&
        now.st_dev == opened.st_dev && now.st_ino == opened.st_ino) {
        gone = unlink(path.c_str()) == 0;
    }
    ::close(fd); // frees the lock
    return gone;
}
