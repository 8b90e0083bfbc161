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
    return readmark(fd < 0 ? LockResult::failed : trylockexclusive(fd));
}

LockResult RunLock::lock() {
    return readmark(fd < 0 ? LockResult::failed : waitlockexclusive(fd));
}

// Once the lock is taken, the file tells how the run that held it last ended.
LockResult RunLock::readmark(LockResult result) {
    if (result != LockResult::taken)
        return result;
    // One byte more than the mark, to tell the mark from a longer text that begins with it.
    char text[CLEAN_END_MARK.size() + 1];
    ssize_t got = ::pread(fd, text, sizeof text, 0);
    empty = got == 0;
    cleanend = got == static_cast<ssize_t>(CLEAN_END_MARK.size()) &&
               std::string_view(text, CLEAN_END_MARK.size()) == CLEAN_END_MARK;
    return result;
}

Result<void> RunLock::markworking(bool sync) {
    if (empty)
        return succeeded();
    if (::ftruncate(fd, 0) != 0 || (sync && ::fdatasync(fd) != 0))
        return systemfailure();
    empty = true;
    return succeeded();
}

void RunLock::markended() {
    if (fd >= 0 && empty &&
        ::pwrite(fd, CLEAN_END_MARK.data(), CLEAN_END_MARK.size(), 0) ==
            static_cast<ssize_t>(CLEAN_END_MARK.size()))
        empty = false;
}
