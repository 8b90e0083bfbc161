/*
 * Lists host directories with getdents64, classifies their entries by type and name, and works out
 * the stamps and times by which a caller can tell whether a listing still holds. readhostdirectory
 * opens the directory, takes its stamp and hands the descriptor to readentries, which passes each
 * name through hostentry. hostjoin and splithostpath treat paths as plain strings, without looking
 * at the disk.
 */
#include "platform/hostdir.h"

#include "platform/dosname.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds of the block that the entries of a directory are read into.
constexpr std::size_t MIN_BLOCK = 32 * 1024;
constexpr std::size_t MAX_BLOCK = 1024 * 1024;

bool isregular(int dirfd, const dirent64 &entry) {
    // Only a file system that reports no type costs a stat here. It does not follow symbolic
    // links, so a link is no regular file either way.
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_REG;
    struct stat st;
    return fstatat(dirfd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

std::int64_t nanoseconds(const timespec &t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// The entries of the open directory `fd` of `size` bytes, without "." and "..". They come in
// blocks as large as the directory (within bounds), so that a large one takes a few calls
// rather than one for each 32 KiB. A read error ends the entries there, as the end does.
std::vector<HostEntry> readentries(int fd, std::size_t size) {
    // A directory of 4096 bytes gets the 32 KiB minimum, one of 3 MiB the 1 MiB maximum.
    std::vector<char> block(std::clamp(size, MIN_BLOCK, MAX_BLOCK));
    std::vector<HostEntry> entries;
    for (;;) {
        ssize_t got = getdents64(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return entries;
        for (ssize_t at = 0; at < got;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(block.data() + at);
            // Records vary in length; stepping on here keeps the continue below from looping on
            // the same one.
            at += entry->d_reclen;
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            // Worked out before the name is moved away; a name of neither form spares the type
            // check.
            bool named = searchablename(name) || usablelongname(name);
            entries.push_back(hostentry(std::move(name), named && isregular(fd, *entry)));
        }
    }
}

} // namespace

DirStamp dirstampof(const struct stat &st) {
    return DirStamp{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim),
                    nanoseconds(st.st_ctim)};
}

std::optional<std::vector<HostEntry>> readhostdirectory(const std::string &hostdir,
                                                        DirStamp *stamp) {
    int fd = open(hostdir.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    std::optional<std::vector<HostEntry>> entries;
    if (fstat(fd, &st) == 0) {
        // Taken before the read, so that a change made during it can show as a different stamp
        // later.
        if (stamp)
            *stamp = dirstampof(st);
        entries = readentries(fd, static_cast<std::size_t>(st.st_size));
    }
    close(fd);
    return entries;
}

std::int64_t filetimetick() {
    timespec now;
    if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
        return 0;
    return nanoseconds(now);
}

bool settledbefore(std::int64_t modified, std::int64_t changed, std::int64_t tick) {
    // Strictly before, because a later change in the same tick could get an equal time. With tick
    // 0 (clock unknown) no time since 1970 counts as settled.
    return modified < tick && changed < tick;
}

std::optional<DirStamp> hostdirstamp(const std::string &hostdir) {
    struct stat st;
    if (stat(hostdir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return dirstampof(st);
}

bool searchablename(const std::string &name) {
    return !name.empty() && name[0] != '.' && valid83(name);
}

HostEntry hostentry(std::string name, bool regular) {
    bool searchable = regular && searchablename(name);
    bool longname = regular && !searchable && usablelongname(name);
    return {std::move(name), searchable, longname};
}

bool isregularfile(const std::string &host) {
    struct stat st;
    return lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string hostjoin(const std::string &dir, const std::string &name) {
    if (dir == ".")
        return name;
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

HostName splithostpath(const std::string &path) {
    // "in/A.TXT" gives "in" and "A.TXT", "/A.TXT" gives "/" and "A.TXT", and a bare "A.TXT" gives
    // "." as its directory.
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}
