#include "platform/binaryreader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dosfs.h"
#include "platform/dospath.h"

BinaryReader::~BinaryReader() {
    close();
}

bool BinaryReader::open(const std::string &path, bool update) {
    close();
    error = false;
    std::optional<std::string> host = hostpath(path);
    if (!host)
        return false;
    int flags = (update ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    fd = ::open(host->c_str(), flags);
    if (fd < 0)
        return false;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close();
        return false;
    }
    return true;
}

std::int64_t BinaryReader::length() const {
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0)
        return -1;
    return static_cast<std::int64_t>(status.st_size);
}

std::optional<FileTime> BinaryReader::modified() const {
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0)
        return std::nullopt;
    return filetimeof(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
}

bool BinaryReader::issame(const std::string &path) const {
    std::optional<std::string> host = hostpath(path);
    struct stat open, named;
    return fd >= 0 && host && fstat(fd, &open) == 0 && stat(host->c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::size_t BinaryReader::read(char *buffer, std::size_t size) {
    if (fd < 0 || error)
        return 0;
    for (;;) {
        ssize_t got = ::read(fd, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            error = true;
            return 0;
        }
    }
}

void BinaryReader::close() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
