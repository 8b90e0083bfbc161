#include "process/replaces.h"

#include "filelist/allfiles.h"
#include "intake/ticklines.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dosname.h"
#include "platform/dospath.h"
#include "platform/format.h"

std::string replaceolderfile(FileLists &lists, const Tick &tick, const Area &area) {
    if (!tick.checks.replaces)
        return "";
    Disk &disk = lists.disk;
    // A path or a wild card is no valid 8.3 name.
    std::string name = replacedname(*tick.checks.replaces);
    const std::string &destination = area.destination;
    if (!valid83(name) || equalsignorecase(name, tick.filename) ||
        !dospresent(disk, destination + tick.filename) || !dospresent(disk, destination + name))
        return "";
    std::string older = destination + name;
    printactivity(lists.activity,
                  format("\nRemoving %s, replaced by %s.", older.c_str(), tick.filename.c_str()));
    // Told before the file goes: the next run of an interrupted one finishes the replacement.
    journalreplacing(lists.journal, name);
    if (!dosremove(disk, older)) {
        printactivity(lists.activity, format("\nCould not remove %s.", older.c_str()));
        return "";
    }
    removefromallfileslist(lists, tick.areaname, area, name);
    return name;
}
