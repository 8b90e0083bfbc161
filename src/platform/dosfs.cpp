#include "platform/dosfs.h"

#include "platform/dosname.h"
#include "platform/dospath.h"
#include "platform/hostdir.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// File and directory times come from a coarse clock: a change made within this time of a look
// at a file may leave the time stamp that the look saw.
constexpr std::int64_t SETTLE_NANOSECONDS = 50'000'000;

std::int64_t nanoseconds(const timespec &t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// The entries of the host directory of DOS directory `directory` (as dosdirectory gives it).
std::optional<std::vector<HostEntry>> listdosdirectory(const std::string &directory) {
    std::optional<std::string> host = hostpath(directory);
    if (!host)
        return std::nullopt;
    return readhostdirectory(*host);
}

// The number n of `name` when it is `prefix` + n + `suffix` (compared ignoring case), n in
// decimal with at least `width` digits and leading zeros only to fill the width; 0 otherwise.
long numberof(std::string_view name, std::string_view prefix, std::string_view suffix,
              std::size_t width) {
    constexpr std::size_t MOST_DIGITS = 18; // fits a long
    if (name.size() <= prefix.size() + suffix.size() ||
        !equalsignorecase(name.substr(0, prefix.size()), prefix) ||
        !equalsignorecase(name.substr(name.size() - suffix.size()), suffix))
        return 0;
    std::string_view digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > MOST_DIGITS || digits.size() < width ||
        (digits.size() > width && digits[0] == '0') ||
        std::any_of(digits.begin(), digits.end(), [](char c) { return c < '0' || c > '9'; }))
        return 0;
    long n = 0;
    for (char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

std::string upperascii(const std::string &name) {
    std::string out = name;
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return out;
}

} // namespace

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
    std::optional<std::vector<HostEntry>> entries = listdosdirectory(directory);
    if (!entries)
        return {};
    // Sorted by upper-cased name, then by the bytes.
    std::vector<std::pair<std::string, std::string>> keyed;
    for (HostEntry &entry : *entries)
        if (entry.searchable && dosmatch(name, entry.name))
            keyed.emplace_back(upperascii(entry.name), std::move(entry.name));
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
    std::optional<std::string> host = hostpath(directory);
    if (!host)
        return false;
    // The name as written is the usual case; any other spelling needs the whole directory.
    struct stat st;
    if (name[0] != '.' && valid83(name) && lstat(hostjoin(*host, name).c_str(), &st) == 0 &&
        S_ISREG(st.st_mode))
        return true;
    std::optional<std::vector<HostEntry>> entries = readhostdirectory(*host);
    return entries && std::any_of(entries->begin(), entries->end(), [&](const HostEntry &e) {
               return e.searchable && equalsignorecase(e.name, name);
           });
}

std::vector<long> dosnumberednames(const std::string &before, const std::string &after,
                                   std::size_t width) {
    std::string directory = dosdirectory(before);
    std::string prefix = before.substr(directory.size());
    std::optional<std::vector<HostEntry>> entries = listdosdirectory(directory);
    std::vector<long> numbers;
    if (!entries)
        return numbers;
    for (const HostEntry &entry : *entries)
        if (long n = entry.searchable ? numberof(entry.name, prefix, after, width) : 0; n >= 1)
            numbers.push_back(n);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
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
    if (mkdir(host->c_str(), 0777) != 0)
        return false;
    return true;
}

bool dosremove(const std::string &path) {
    std::optional<std::string> host = hostpath(path);
    if (!host)
        return false;
    if (unlink(host->c_str()) != 0)
        return false;
    return true;
}

bool dossamefile(const std::string &a, const std::string &b) {
    std::optional<std::string> hosta = hostpath(a), hostb = hostpath(b);
    struct stat sta, stb;
    return hosta && hostb && stat(hosta->c_str(), &sta) == 0 && stat(hostb->c_str(), &stb) == 0 &&
           sta.st_dev == stb.st_dev && sta.st_ino == stb.st_ino;
}

RenameResult dosrename(const std::string &source, const std::string &target) {
    return dosrenameto(source, hostpath(target));
}

RenameResult dosrenameto(const std::string &source, const std::optional<std::string> &to) {
    std::optional<std::string> from = hostpath(source);
    if (!from || !to)
        return RenameResult::failed;
    if (rename(from->c_str(), to->c_str()) != 0)
        return errno == EXDEV ? RenameResult::crossdevice : RenameResult::failed;
    return RenameResult::ok;
}

namespace {

bool renamenoreplace(const std::string &from, const std::string &to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        // File systems without RENAME_NOREPLACE: a hard link never replaces an existing name.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return false;
        if (link(from.c_str(), to.c_str()) != 0)
            return false;
        if (unlink(from.c_str()) != 0) {
            unlink(to.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

bool dosrenamenoreplace(const std::string &source, const std::string &target) {
    std::optional<std::string> from = hostpath(source), to = hostpath(target);
    return from && to && renamenoreplace(*from, *to);
}

bool dosrenametofreename(const std::string &source, const std::string &target) {
    std::string directory = dosdirectory(target);
    std::optional<std::string> from = hostpath(source), to = hostpath(directory);
    return from && to && renamenoreplace(*from, hostjoin(*to, target.substr(directory.size())));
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

namespace {

std::optional<FileStamp> regularstamp(const struct stat &st) {
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim),
                     nanoseconds(st.st_ctim)};
}

} // namespace

std::optional<FileStamp> dosfilestamp(const std::string &path) {
    std::optional<std::string> host = hostpath(path);
    struct stat st;
    if (!host || stat(host->c_str(), &st) != 0)
        return std::nullopt;
    return regularstamp(st);
}

std::optional<FileStamp> openfilestamp(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return std::nullopt;
    return regularstamp(st);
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
