#include "process/replaces.h"

#include "console/console.h"
#include "filelist/allfiles.h"
#include "intake/ticklines.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dosname.h"
#include "platform/dospath.h"
#include "platform/format.h"
#include "run/run.h"

std::string replaceolderfile(Run &run, int x) {
    const TICK &tick = run.intake.tick[x];
    if (!tick.checks.Replaces)
        return "";
    // A path or a wild card is no valid 8.3 name.
    std::string name = replacedname(*tick.checks.Replaces);
    const std::string &FILEDEST = run.areas.FILEDEST;
    if (!valid83(name) || equalsignorecase(name, tick.filename) ||
        !dospresent(run.disk, FILEDEST + tick.filename) || !dospresent(run.disk, FILEDEST + name))
        return "";
    std::string older = FILEDEST + name;
    printactivity(run,
                  format("\nRemoving %s, replaced by %s.", older.c_str(), tick.filename.c_str()));
    // Told before the file goes: the next run of an interrupted one finishes the replacement.
    journalreplacing(run, name);
    if (!dosremove(run.disk, older)) {
        printactivity(run, format("\nCould not remove %s.", older.c_str()));
        return "";
    }
    removefromallfileslist(run, x, name);
    return name;
}
