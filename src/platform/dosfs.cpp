#include "platform/dosfs.h"

#include "platform/dircache.h"
#include "platform/dosname.h"
#include "platform/dospath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::string upperascii(const std::string &name) {
    std::string out = name;
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return out;
}

// Test seam: when set, dosrename reports a cross-device move without renaming.
bool &forcedcrossdevice() {
    static bool forced = false;
    return forced;
}

} // namespace

void dosforcecrossdevice(bool on) {
    forcedcrossdevice() = on;
}

std::string dosdirectory(const std::string &path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (isseparator(path[i - 1]))
            return path.substr(0, i);
    if (path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2);
    return std::string();
}

std::vector<std::string> dosfindfiles(const std::string &pattern) {
    std::string directory = dosdirectory(pattern);
    std::string name = pattern.substr(directory.size());
    std::optional<std::string> host = hostpath(directory);
    if (!host)
        return {};
    // A search (the tick scan, the FILE_ID search) always sees the directory as it is now.
    const DirListing *listing = listdirectory(*host, true);
    if (listing == nullptr)
        return {};
    // Sorted by upper-cased name, then by the bytes.
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const auto &[fold, group] : listing->byfold)
        for (const DirEntry &entry : group)
            if (entry.searchable && dosmatch(name, entry.name))
                keyed.emplace_back(upperascii(entry.name), entry.name);
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> found;
    found.reserve(keyed.size());
    for (auto &[upper, entryname] : keyed)
        found.push_back(std::move(entryname));
    return found;
}

bool dospresent(const std::string &path) {
    std::string directory = dosdirectory(path);
    std::string name = path.substr(directory.size());
    if (name.find_first_of("*?") != std::string::npos)
        return false;
    const std::string *host = lasthostpath(directory);
    if (host == nullptr)
        return false;
    const DirListing *listing = listdirectory(*host);
    return listing != nullptr && listedpresent(*listing, name);
}

std::vector<long> dosnumberednames(const std::string &before, const std::string &after,
                                   std::size_t width) {
    std::string directory = dosdirectory(before);
    const std::string *host = lasthostpath(directory);
    const DirListing *listing = host ? listdirectory(*host) : nullptr;
    if (listing == nullptr)
        return {};
    return listednumbers(*listing, before.substr(directory.size()), after, width);
}

bool dosexists(const std::string &path) {
    std::optional<std::string> host = hostpath(path);
    struct stat st;
    return host && lstat(host->c_str(), &st) == 0;
}

bool dosdirexists(const std::string &path) {
    std::optional<std::string> host = hostpath(path);
    struct stat st;
    return host && stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool dosmkdir(const std::string &path) {
    std::optional<std::string> host = hostpath(path);
    if (!host)
        return false;
    beforechange(*host);
    if (mkdir(host->c_str(), 0777) != 0)
        return false;
    afterchange(*host);
    return true;
}

bool dosremove(const std::string &path) {
    std::optional<std::string> host = hostpath(path);
    if (!host)
        return false;
    beforechange(*host);
    if (unlink(host->c_str()) != 0)
        return false;
    afterchange(*host);
    return true;
}

bool dossamefile(const std::string &a, const std::string &b) {
    std::optional<std::string> hosta = hostpath(a), hostb = hostpath(b);
    struct stat sta, stb;
    return hosta && hostb && stat(hosta->c_str(), &sta) == 0 && stat(hostb->c_str(), &stb) == 0 &&
           sta.st_dev == stb.st_dev && sta.st_ino == stb.st_ino;
}

RenameResult dosrename(const std::string &source, const std::string &target) {
    std::optional<std::string> from = hostpath(source), to = hostpath(target);
    if (!from || !to)
        return RenameResult::failed;
    if (forcedcrossdevice())
        return RenameResult::crossdevice;
    beforechange(*from, *to);
    if (rename(from->c_str(), to->c_str()) != 0)
        return errno == EXDEV ? RenameResult::crossdevice : RenameResult::failed;
    afterrename(*from, *to);
    return RenameResult::ok;
}

bool dosrenamenoreplace(const std::string &source, const std::string &target) {
    std::optional<std::string> from = hostpath(source), to = hostpath(target);
    if (!from || !to)
        return false;
    beforechange(*from, *to);
    if (renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), RENAME_NOREPLACE) != 0) {
        // File systems without RENAME_NOREPLACE: a hard link never replaces an existing name.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return false;
        if (link(from->c_str(), to->c_str()) != 0)
            return false;
        if (unlink(from->c_str()) != 0) {
            unlink(to->c_str());
            return false;
        }
    }
    afterrename(*from, *to);
    return true;
}

std::int64_t doslength(const std::string &path) {
    std::optional<std::string> host = hostpath(path);
    struct stat st;
    if (!host || stat(host->c_str(), &st) != 0)
        return -1;
    return st.st_size;
}

std::optional<FileTime> filetimeof(std::int64_t seconds, std::int64_t nanoseconds) {
    time_t stamp = static_cast<time_t>(seconds);
    std::tm local;
    if (localtime_r(&stamp, &local) == nullptr)
        return std::nullopt;
    FileTime time;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    time.rawseconds = seconds;
    time.rawnanoseconds = nanoseconds;
    return time;
}

std::optional<FileTime> dosfiletime(const std::string &path) {
    std::optional<std::string> host = hostpath(path);
    struct stat st;
    if (!host || stat(host->c_str(), &st) != 0)
        return std::nullopt;
    return filetimeof(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

bool dossetfiletime(const std::string &path, const FileTime &time) {
    std::optional<std::string> host = hostpath(path);
    if (!host)
        return false;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(time.rawseconds);
    times[1].tv_nsec = static_cast<long>(time.rawnanoseconds);
    return utimensat(AT_FDCWD, host->c_str(), times, 0) == 0;
}

std::optional<FileStamp> dosfilestamp(const std::string &path) {
    std::optional<std::string> host = hostpath(path);
    struct stat st;
    if (!host || stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim),
                     nanoseconds(st.st_ctim)};
}

bool settledstamp(const FileStamp &stamp) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    std::int64_t settled = nanoseconds(now) - SETTLE_NANOSECONDS;
    return stamp.modified < settled && stamp.changed < settled;
}

std::optional<std::uint64_t> dosfreespace() {
    struct statvfs st;
    if (statvfs(".", &st) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
}
