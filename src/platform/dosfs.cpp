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

std::int64_t nanoseconds(const timespec &t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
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

// What stat tells of the file at DOS path `path` (symbolic links followed); none when there is
// nothing. The lstat of the look-up serves unless the path is a symbolic link.
std::optional<struct stat> statof(Disk &disk, const std::string &path) {
    std::optional<Disk::Found> found = disk.find(path);
    if (!found || !found->status || !S_ISLNK(found->status->st_mode))
        return found ? found->status : std::nullopt;
    return disk.status(found->path);
}

// True when a regular file (not a symbolic link) is at the host path.
bool isregularfile(Disk &disk, const std::string &host) {
    std::optional<struct stat> st = disk.linkstatus(host);
    return st && S_ISREG(st->st_mode);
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

namespace {

// The host path of DOS directory `directory` (as dosdirectory gives it) when something is there;
// where the look-up found nothing, there is no directory to read.
std::optional<std::string> presentdirectory(Disk &disk, const std::string &directory) {
    std::optional<Disk::Found> found = disk.find(directory);
    if (!found || !found->status)
        return std::nullopt;
    return std::move(found->path);
}

// The entries of the host directory of DOS directory `directory`, as the Disk keeps them.
const std::vector<HostEntry> *listdosdirectory(Disk &disk, const std::string &directory) {
    std::optional<std::string> host = presentdirectory(disk, directory);
    return host ? disk.entries(*host) : nullptr;
}

// Calls `found(n)` for each number n >= 1 for which the directory search finds `before` + n +
// `after` (see dosnumberednames), in the order of the directory.
template <typename Found>
void numberednames(Disk &disk, const std::string &before, const std::string &after,
                   std::size_t width, Found &&found) {
    std::string directory = dosdirectory(before);
    std::string prefix = before.substr(directory.size());
    if (const std::vector<HostEntry> *entries = listdosdirectory(disk, directory))
        for (const HostEntry &entry : *entries)
            if (long n = entry.searchable ? numberof(entry.name, prefix, after, width) : 0; n >= 1)
                found(n);
}

} // namespace

namespace {

unsigned char upperbyte(char c) {
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

// Directory order: by upper-cased name, then by the bytes.
bool indirectoryorder(const std::string *a, const std::string *b) {
    std::size_t n = std::min(a->size(), b->size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ua = upperbyte((*a)[i]), ub = upperbyte((*b)[i]);
        if (ua != ub)
            return ua < ub;
    }
    return a->size() != b->size() ? a->size() < b->size() : *a < *b;
}

} // namespace

std::vector<std::string> dosfindfiles(Disk &disk, const std::string &pattern, bool longnames,
                                      std::size_t most) {
    std::string directory = dosdirectory(pattern);
    std::string name = pattern.substr(directory.size());
    std::optional<Disk::Found> dir = disk.find(directory);
    const std::vector<HostEntry> *entries =
        dir && dir->status ? disk.scanentries(dir->path, *dir->status) : nullptr;
    if (!entries)
        return {};
    std::vector<const std::string *> matched;
    DosPattern wanted(name);
    for (const HostEntry &entry : *entries)
        if (entry.searchable ? wanted.matches(entry.name)
                             : longnames && entry.longname && longmatch(name, entry.name))
            matched.push_back(&entry.name);
    // Only the first `most` in order are put in order.
    if (matched.size() > most) {
        std::nth_element(matched.begin(), matched.begin() + static_cast<std::ptrdiff_t>(most),
                         matched.end(), indirectoryorder);
        matched.resize(most);
    }
    std::sort(matched.begin(), matched.end(), indirectoryorder);
    std::vector<std::string> found;
    found.reserve(matched.size());
    for (const std::string *entryname : matched)
        found.push_back(*entryname);
    return found;
}

bool dospresent(Disk &disk, const std::string &path, bool longnames) {
    std::string directory = dosdirectory(path);
    std::string name = path.substr(directory.size());
    if (name.find_first_of("*?") != std::string::npos)
        return false;
    // The whole path as written is the usual case; any other spelling needs the directory's
    // listing, read afresh: a file is taken for missing only on what the disk holds now, never on
    // a kept listing that a file arriving within one tick of the file-time clock may have left
    // unchanged.
    bool named = searchablename(name) || (longnames && usablelongname(name));
    if (std::optional<std::string> written = writtenhostpath(path);
        named && written && isregularfile(disk, *written))
        return true;
    std::optional<std::string> host = presentdirectory(disk, directory);
    if (!host)
        return false;
    if (named && isregularfile(disk, hostjoin(*host, name)))
        return true;
    const std::vector<HostEntry> *entries = disk.freshentries(*host);
    return entries && std::any_of(entries->begin(), entries->end(), [&](const HostEntry &e) {
               return (e.searchable || (longnames && e.longname)) && equalsignorecase(e.name, name);
           });
}

std::vector<long> dosnumberednames(Disk &disk, const std::string &before, const std::string &after,
                                   std::size_t width) {
    std::vector<long> numbers;
    numberednames(disk, before, after, width, [&](long n) { numbers.push_back(n); });
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

long doshighestnumber(Disk &disk, const std::string &before, const std::string &after,
                      std::size_t width) {
    long highest = 0;
    numberednames(disk, before, after, width, [&](long n) { highest = std::max(highest, n); });
    return highest;
}

bool dosexists(Disk &disk, const std::string &path) {
    std::optional<Disk::Found> found = disk.find(path);
    return found && found->status;
}

bool dosdirexists(Disk &disk, const std::string &path) {
    std::optional<struct stat> st = statof(disk, path);
    return st && S_ISDIR(st->st_mode);
}

namespace {

// A path on a drive that is not mapped fails as a missing file does.
Failure nodrive() {
    return systemfailure(ENOENT);
}

} // namespace

Result<void> dosmkdir(Disk &disk, const std::string &path) {
    std::optional<std::string> host = disk.hostpath(path);
    return host ? disk.makedirectory(*host) : nodrive();
}

Result<void> dosremove(Disk &disk, const std::string &path) {
    std::optional<std::string> host = disk.hostpath(path);
    return host ? disk.remove(*host) : nodrive();
}

bool dossamefile(Disk &disk, const std::string &a, const std::string &b) {
    std::optional<struct stat> sta = statof(disk, a), stb = statof(disk, b);
    return sta && stb && sta->st_dev == stb->st_dev && sta->st_ino == stb->st_ino;
}

Result<void> dosrename(Disk &disk, const std::string &source, const std::string &target) {
    std::optional<std::string> to = disk.hostpath(target), from = disk.hostpath(source);
    return from && to ? disk.rename(*from, *to) : nodrive();
}

Result<void> dosrenamenoreplace(Disk &disk, const std::string &source, const std::string &target) {
    std::optional<std::string> from = disk.hostpath(source), to = disk.hostpath(target);
    return from && to ? disk.renamenoreplace(*from, *to) : nodrive();
}

Result<void> dosrenametofreename(Disk &disk, const std::string &source, const std::string &target) {
    std::string directory = dosdirectory(target);
    std::optional<std::string> from = disk.hostpath(source), to = disk.hostpath(directory);
    return from && to ? disk.renamenoreplace(*from, hostjoin(*to, target.substr(directory.size())))
                      : nodrive();
}

std::int64_t doslength(Disk &disk, const std::string &path) {
    std::optional<struct stat> st = statof(disk, path);
    return st ? st->st_size : -1;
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

std::optional<FileTime> dosfiletime(Disk &disk, const std::string &path) {
    std::optional<struct stat> st = statof(disk, path);
    if (!st)
        return std::nullopt;
    return filetimeof(st->st_mtim.tv_sec, st->st_mtim.tv_nsec);
}

bool dossetfiletime(Disk &disk, const std::string &path, const FileTime &time) {
    std::optional<std::string> host = disk.hostpath(path);
    return host && disk.setmodified(*host, time.rawseconds, time.rawnanoseconds);
}

std::optional<FileStamp> regularstamp(const struct stat &st) {
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim),
                     nanoseconds(st.st_ctim)};
}

std::optional<FileStamp> dosfilestamp(Disk &disk, const std::string &path) {
    std::optional<struct stat> st = statof(disk, path);
    if (!st)
        return std::nullopt;
    return regularstamp(*st);
}

std::optional<FileStamp> openfilestamp(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return std::nullopt;
    return regularstamp(st);
}

std::optional<std::uint64_t> dosfreespace() {
    struct statvfs st;
    if (statvfs(".", &st) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
}

bool doswritabledirectory(const std::string &path) {
    std::optional<std::string> host = hostpath(path);
    if (!host)
        return false;
    std::string directory = *host;
    struct stat st;
    while (::stat(directory.c_str(), &st) != 0) {
        std::size_t slash = directory.find_last_of('/');
        if (slash == std::string::npos)
            directory.assign(1, '.');
        else
            directory.resize(slash == 0 ? 1 : slash);
    }
    return S_ISDIR(st.st_mode) && ::access(directory.c_str(), W_OK | X_OK) == 0;
}

bool dosreadablebyeveryone(const std::string &path) {
    std::optional<std::string> host = hostpath(path);
    struct stat st;
    return host && ::stat(host->c_str(), &st) == 0 && (st.st_mode & S_IROTH) != 0;
}
