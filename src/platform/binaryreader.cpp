/*
 * Reads regular files through one descriptor that the object owns. Both ways of opening end in
 * take, which rejects anything but a regular file and records size, time, identity and permissions
 * once, so later questions are answered from that snapshot and not from the disk. Reading then
 * goes on until 0, which stands for the end or an error.
 */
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

Result<void> BinaryReader::open(const std::string &path, bool update) {
    Disk disk;
    return open(disk, path, update);
}

namespace {

int readflags(bool update) {
    // Without O_NONBLOCK, opening a FIFO for reading could wait for a writer before take gets to
    // reject it.
    return (update ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
}

} // namespace

Result<void> BinaryReader::open(Disk &disk, const std::string &path, bool update) {
    close();
    host.clear();
    return take(disk.open(path, readflags(update), &host));
}

Result<void> BinaryReader::openaswritten(Disk &disk, const std::string &path) {
    close();
    host.clear();
    return take(disk.openaswritten(path, readflags(false), &host));
}

Result<void> BinaryReader::take(int opened) {
    error = false;
    fd = opened;
    if (fd < 0)
        return systemfailure();
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        Failure failure = S_ISREG(status.st_mode) ? systemfailure() : Failure{"not a regular file"};
        close();
        return failure;
    }
    size = status.st_size;
    seconds = status.st_mtim.tv_sec;
    nanoseconds = status.st_mtim.tv_nsec;
    device = status.st_dev;
    inode = status.st_ino;
    // Drops the file type and the set-id and sticky bits: 0104755 becomes 0755.
    mode = status.st_mode & 0777;
    return succeeded();
}

std::int64_t BinaryReader::length() const {
    return fd >= 0 ? size : -1;
}

std::optional<FileTime> BinaryReader::modified() const {
    if (fd < 0)
        return std::nullopt;
    return filetimeof(seconds, nanoseconds);
}

BinaryReader::Named BinaryReader::named(const std::optional<Disk::Found> &found) const {
    if (!found || !found->status)
        return Named::nothing;
    struct stat st = *found->status;
    // The status of a link describes the link itself, so its target is looked up here; a dangling
    // link counts as other.
    if (S_ISLNK(st.st_mode) && stat(found->path.c_str(), &st) != 0)
        return Named::other;
    return fd >= 0 && st.st_dev == device && st.st_ino == inode ? Named::same : Named::other;
}

std::size_t BinaryReader::read(char *buffer, std::size_t size) {
    if (fd < 0 || error)
        return 0;
    for (;;) {
        ssize_t got = ::read(fd, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            // The error sticks: later reads return 0 at once until another open resets it.
            error = true;
            return 0;
        }
    }
}

void BinaryReader::close() {
    if (fd >= 0)
        ::close(fd);
    // A second close, such as the destructor's, then does nothing.
    fd = -1;
}

std::optional<std::string> readownfile(Disk &disk, const std::string &path) {
    BinaryReader reader;
    if (!reader.openaswritten(disk, path))
        return std::nullopt;
    std::string bytes;
    char buffer[64 * 1024];
    while (std::size_t got = reader.read(buffer, sizeof buffer))
        bytes.append(buffer, got);
    return bytes;
}
