#include "platform/ownerlock.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/disk.h"
#include "platform/filelock.h"

OwnerLock &OwnerLock::operator=(OwnerLock &&other) noexcept {
    if (this != &other) {
        release();
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

bool OwnerLock::take(Disk &disk, int file) {
    release();
    fd = fcntl(file, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // On a file system that cannot lock, the file goes unmarked: a starting run then leaves it.
    if (lockexclusive(fd) != LockResult::taken)
        release();
    // A starting run that looked at the file just before the lock was taken may have removed
    // it; then it has no link any more, and the caller makes another.
    std::optional<struct stat> st = disk.openstatus(file);
    if (!st || st->st_nlink == 0) {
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

bool removeifownerended(Disk &disk, const std::string &path) {
    int fd = disk.openfile(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::optional<struct stat> opened = disk.openstatus(fd), now;
    bool gone = false;
    if (opened && S_ISREG(opened->st_mode) && trylockexclusive(fd) == LockResult::taken &&
        (now = disk.linkstatus(path)) && now->st_dev == opened->st_dev &&
        now->st_ino == opened->st_ino) {
        gone = bool(disk.remove(path));
    }
    ::close(fd); // frees the lock
    return gone;
}
