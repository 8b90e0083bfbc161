#include "platform/dospath.h"

#include "platform/hostdir.h"

#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace {

bool isasciiletter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The environment value that maps drive `letter`, or nullptr.
const char *drivemapping(char letter) {
    char variable[] = "GARVELIN_DRIVE_?";
    variable[sizeof variable - 2] = letter >= 'a' ? static_cast<char>(letter - 32) : letter;
    const char *value = std::getenv(variable);
    return value == nullptr || *value == '\0' ? nullptr : value;
}

// The host directory of drive `letter`, without trailing slashes; none when it is not mapped.
std::optional<std::string> drivedirectory(char letter) {
    const char *value = drivemapping(letter);
    if (value == nullptr)
        return std::nullopt;
    std::string dir = value;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

// The spelling of `name` in host directory `dir`: the exact name when it exists, else the first
// entry in name order that equals it ignoring case, else the name as given.
std::string findcomponent(const std::string &dir, const std::string &name) {
    struct stat st;
    if (name == "." || name == ".." || lstat(hostjoin(dir, name).c_str(), &st) == 0)
        return name;
    return otherspelling(dir, name).value_or(name);
}

// Where the lookup starts: the drive's directory, the host root or the current directory.
std::optional<std::string> startdirectory(const std::string &dospath, bool hasdrive) {
    if (hasdrive)
        return drivedirectory(dospath[0]);
    if (!dospath.empty() && isseparator(dospath[0]))
        return std::string("/");
    return std::string(".");
}

} // namespace

std::optional<std::string> hostpath(const std::string &dospath) {
    bool hasdrive = dospath.size() >= 2 && isasciiletter(dospath[0]) && dospath[1] == ':';
    std::optional<std::string> start = startdirectory(dospath, hasdrive);
    if (!start)
        return std::nullopt;
    // Built in place, component by component, without a list of parts.
    std::string dir = std::move(*start);
    std::string name;
    // On a drive, "." and ".." are taken as DOS takes them: ".." goes back one component and
    // stays at the drive's root, so no path leaves the drive's directory. Where each component
    // began: dir is cut back there.
    std::vector<std::size_t> starts;
    for (std::size_t at = hasdrive ? 2 : 0; at < dospath.size();) {
        if (isseparator(dospath[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < dospath.size() && !isseparator(dospath[end]))
            ++end;
        name.assign(dospath, at, end - at);
        at = end;
        if (hasdrive && (name == "." || name == "..")) {
            if (name == ".." && !starts.empty()) {
                dir.resize(starts.back());
                starts.pop_back();
            }
            continue;
        }
        std::string spelling = findcomponent(dir, name);
        if (hasdrive)
            starts.push_back(dir.size());
        if (dir == ".")
            dir = spelling;
        else
            dir.append(dir.back() == '/' ? "" : "/").append(spelling);
    }
    return dir;
}
