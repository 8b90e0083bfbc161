/*
 * Finds leftover temporary files by the shape of their names and removes those whose owner has
 * ended. The overloads for one directory and for a list without a Disk pass their work on to the
 * last one, which looks all directories up together, filters each listing through istemporaryname
 * and leaves the ownership test to removeifownerended. A name that matches is therefore not enough
 * for removal.
 */
#include "platform/stalefiles.h"

#include <algorithm>

#include "platform/dospath.h"
#include "platform/hostdir.h"
#include "platform/ownerlock.h"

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

// For ".gv1234-56" pid is 4, dash is 7 and number is 2; 7 + 1 + 2 equals the length 10, so nothing
// follows the number and the name matches.
bool istemporaryname(const std::string &name) {
    if (name.compare(0, PREFIX_LENGTH, PREFIX) != 0)
        return false;
    std::size_t pid = digitsat(name, PREFIX_LENGTH);
    std::size_t dash = PREFIX_LENGTH + pid;
    // The length is tested before name[dash] is looked at, as a name may end with its digits.
    if (pid == 0 || pid > MOST_PID_DIGITS || dash >= name.size() || name[dash] != '-')
        return false;
    std::size_t number = digitsat(name, dash + 1);
    return number > 0 && number <= MOST_NUMBER_DIGITS && dash + 1 + number == name.size();
}

std::vector<std::string> removetemporaries(const std::string &directory) {
    return removetemporaries(std::vector<std::string>{directory});
}

std::vector<std::string> removetemporaries(const std::vector<std::string> &directories) {
    Disk disk;
    return removetemporaries(disk, directories);
}

std::vector<std::string> removetemporaries(Disk &disk,
                                           const std::vector<std::string> &directories) {
    std::vector<std::string> removed;
    std::vector<std::optional<Disk::Found>> founds = disk.findall(directories);
    for (std::size_t i = 0; i < directories.size(); ++i) {
        const std::string &directory = directories[i];
        const std::optional<Disk::Found> &found = founds[i];
        // A directory that is not there (an area not used yet) is not read.
        const std::vector<HostEntry> *entries =
            found && found->status ? disk.entries(found->path, *found->status) : nullptr;
        if (!entries)
            continue;
        std::vector<std::string> names;
        for (const HostEntry &entry : *entries)
            if (istemporaryname(entry.name))
                names.push_back(entry.name);
        std::sort(names.begin(), names.end());
        // The host path is used for removing, the DOS path for reporting; the latter is plainly
        // joined, hence the separator that `directory` must end with.
        for (const std::string &name : names)
            if (removeifownerended(disk, hostjoin(found->path, name)))
                removed.push_back(directory + name);
    }
    return removed;
}
