#include "process/replaces.h"

#include <algorithm>

#include "filelist/allfiles.h"
#include "intake/ticklines.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dosname.h"
#include "platform/dospath.h"
#include "platform/format.h"

namespace {

bool wildcard(const std::string &pattern) {
    return pattern.find_first_of("*?") != std::string::npos;
}

// The pattern with a letter for each wild card, to be judged as a name.
std::string asname(const std::string &pattern) {
    std::string name = pattern;
    for (char &c : name)
        if (c == '*' || c == '?')
            c = 'X';
    return name;
}

// A name or a pattern of the area's directory: no path, no drive; no longer than an 8.3 name
// without long names, with them a usable long name.
bool usablepattern(const std::string &pattern, bool longnames) {
    if (longnames)
        return usablelongname(asname(pattern));
    return !pattern.empty() && pattern.size() <= FILENAME_ROOM &&
           pattern.find_first_of("\\/:") == std::string::npos && pattern != "." && pattern != "..";
}

// A name that the list may give for a file of the area's directory: never a path, and without
// long names no longer than an 8.3 name.
bool usablelisted(const std::string &name, bool longnames) {
    return usablelongname(name) && (longnames || name.size() <= FILENAME_ROOM);
}

// A name matches only the same name, ignoring case. A pattern with wild cards matches as DOS
// matches, but with long names a long pattern or a long name matches as a whole, so that a
// pattern never matches by the part of a name that DOS would see.
bool matches(const std::string &pattern, const std::string &name, bool longnames) {
    if (!wildcard(pattern))
        return equalsignorecase(pattern, name);
    if (!longnames || (valid83(asname(pattern)) && valid83(name)))
        return dosmatch(pattern, name);
    return longmatch(pattern, name);
}

// The host directory of an area, to tell areas that share one.
std::optional<std::string> hostdirectory(Disk &disk, const Area &area) {
    std::optional<std::string> host = disk.hostpath(area.destination);
    while (host && host->size() > 1 && host->back() == '/')
        host->pop_back();
    return host;
}

// Deletes one older file of the area (when it is there) and takes its entries out of the lists.
bool replace(FileLists &lists, AreaList &areas, const Tick &tick, const Area &area,
             const std::string &name, bool longnames) {
    Disk &disk = lists.disk;
    std::string older = area.destination + name;
    printactivity(lists.activity,
                  format("\nRemoving %s, replaced by %s.", older.c_str(), tick.filename.c_str()));
    // Told before the file goes: the next run of an interrupted one finishes the replacement.
    journalreplacing(lists.journal, name);
    if (dospresent(disk, older, longnames) && !dosremove(disk, older)) {
        printactivity(lists.activity, format("\nCould not remove %s.", older.c_str()));
        return false;
    }
    removereplacedentries(lists, areas, tick.areaname, area, name);
    return true;
}

} // namespace

std::vector<std::string> replaceolderfiles(FileLists &lists, AreaList &areas, const Tick &tick,
                                           const Area &area, bool longnames) {
    if (!tick.checks.replaces)
        return {};
    std::string pattern = replacedname(*tick.checks.replaces, longnames);
    if (!usablepattern(pattern, longnames) ||
        !dospresent(lists.disk, area.destination + tick.filename, longnames))
        return {};
    std::vector<std::string> replaced;
    for (const std::string &name : listedfiles(lists, tick.areaname, area)) {
        bool taken = std::any_of(replaced.begin(), replaced.end(), [&](const std::string &done) {
            return equalsignorecase(done, name);
        });
        if (!taken && usablelisted(name, longnames) && !equalsignorecase(name, tick.filename) &&
            matches(pattern, name, longnames) && replace(lists, areas, tick, area, name, longnames))
            replaced.push_back(name);
    }
    if (replaced.empty() && wildcard(pattern))
        printactivity(lists.activity, format("\nNo file of area %s matches Replaces %s.",
                                             tick.areaname.c_str(), pattern.c_str()));
    return replaced;
}

void removereplacedentries(FileLists &lists, AreaList &areas, const std::string &areaname,
                           const Area &area, const std::string &name) {
    removefromallfileslist(lists, areaname, area, name);
    std::optional<std::string> directory = hostdirectory(lists.disk, area);
    if (!directory)
        return;
    for (const ListedArea &other : listedareas(areas).value_or(std::vector<ListedArea>()))
        if (other.area && !equalsignorecase(other.areaname, areaname) &&
            hostdirectory(lists.disk, *other.area) == directory)
            removefromallfileslist(lists, other.areaname, *other.area, name);
}
