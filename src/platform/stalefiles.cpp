#include "platform/stalefiles.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dircache.h"
#include "platform/dospath.h"

namespace {

constexpr const char *PREFIX = ".gv";
constexpr std::size_t PREFIX_LENGTH = 3;
constexpr std::size_t MOST_PID_DIGITS = 10;
constexpr std::size_t MOST_NUMBER_DIGITS = 6;

bool isdigit(char c) {
    return c >= '0' && c <= '9';
}

// The number of digits from `at` on.
std::size_t digitsat(const std::string &name, std::size_t at) {
    std::size_t end = at;
    while (end < name.size() && isdigit(name[end]))
        ++end;
    return end - at;
}

} // namespace

bool istemporaryname(const std::string &name) {
    if (name.compare(0, PREFIX_LENGTH, PREFIX) != 0)
        return false;
    std::size_t pid = digitsat(name, PREFIX_LENGTH);
    std::size_t dash = PREFIX_LENGTH + pid;
    if (pid == 0 || pid > MOST_PID_DIGITS || dash >= name.size() || name[dash] != '-')
        return false;
    std::size_t number = digitsat(name, dash + 1);
    return number > 0 && number <= MOST_NUMBER_DIGITS && dash + 1 + number == name.size();
}

std::vector<std::string> removetemporaries(const std::string &directory) {
    std::vector<std::string> removed;
    std::optional<std::string> host = hostpath(directory);
    if (!host)
        return removed;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(host->c_str()), closedir);
    if (!dir)
        return removed;
    // The names are gathered first: removing entries while reading the directory could make
    // the reading skip some.
    std::vector<std::string> names;
    while (const dirent *entry = readdir(dir.get()))
        if (istemporaryname(entry->d_name))
            names.emplace_back(entry->d_name);
    std::sort(names.begin(), names.end());
    int fd = dirfd(dir.get());
    for (const std::string &name : names) {
        struct stat st;
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        std::string path = hostjoin(*host, name);
        beforechange(path);
        bool gone = unlinkat(fd, name.c_str(), 0) == 0;
        afterchange(path);
        if (gone)
            removed.push_back(directory + name);
    }
    return removed;
}
