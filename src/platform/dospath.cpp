/*
 * Turns DOS-style paths into host paths. A path is first split into a starting directory and a
 * list of component names, with the drive letter looked up in the environment on each call.
 * writtenhostpath joins those pieces as they stand, while hostpath hands the whole path to a Disk
 * made for that call.
 */
#include "platform/dospath.h"

#include "platform/disk.h"

#include <cstdlib>

namespace {

bool isasciiletter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The environment value that maps drive `letter`, or nullptr.
const char *drivemapping(char letter) {
    char variable[] = "GARVELIN_DRIVE_?";
    // sizeof counts the closing NUL, so this index is the "?". Subtracting 32 uppercases an ASCII
    // letter, so "c:" and "C:" read the same variable.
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
    // The size test keeps a mapping of "/" from becoming an empty string.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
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

std::optional<DosPathParts> dospathparts(const std::string &dospath) {
    bool hasdrive = dospath.size() >= 2 && isasciiletter(dospath[0]) && dospath[1] == ':';
    std::optional<std::string> start = startdirectory(dospath, hasdrive);
    if (!start)
        return std::nullopt;
    DosPathParts parts{std::move(*start), {}};
    // Scanning starts right after the colon, so "C:a" and "C:\a" give the same parts.
    for (std::size_t at = hasdrive ? 2 : 0; at < dospath.size();) {
        if (isseparator(dospath[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < dospath.size() && !isseparator(dospath[end]))
            ++end;
        std::string name = dospath.substr(at, end - at);
        at = end;
        // On a drive "X:\a\..\..\b" ends as just "b": the first ".." removes "a", the second finds
        // the list empty and does nothing. Without a drive both names stay in the list as ordinary
        // components.
        if (hasdrive && (name == "." || name == "..")) {
            if (name == ".." && !parts.components.empty())
                parts.components.pop_back();
            continue;
        }
        parts.components.push_back(std::move(name));
    }
    return parts;
}

std::optional<std::string> hostpath(const std::string &dospath) {
    Disk disk;
    return disk.hostpath(dospath);
}

std::optional<std::string> writtenhostpath(const std::string &dospath) {
    std::optional<DosPathParts> parts = dospathparts(dospath);
    if (!parts)
        return std::nullopt;
    // Only start is moved from here; the components are a separate member and stay intact for the
    // loop.
    std::string written = std::move(parts->start);
    for (const std::string &name : parts->components)
        written = hostjoin(written, name);
    return written;
}
