/*
 * Gathers the directories in a set, so one that several settings or areas name with the same text
 * is passed on once, then hands them all to removetemporaries in one call. The messages come after
 * that call has returned.
 */
#include "driver/unfinished.h"

#include <set>
#include <string>
#include <vector>

#include "config/arealookup.h"
#include "console/console.h"
#include "platform/dosfs.h"
#include "platform/format.h"
#include "platform/stalefiles.h"
#include "run/run.h"

void removeunfinishedfiles(Run &run) {
    std::set<std::string> directories = {"",
                                         run.setting(INBOUND),
                                         run.setting(MESSAGEBASE),
                                         run.setting(UNKNOWNAREA),
                                         run.setting(TICKDEST),
                                         run.setting(BADTICKS),
                                         run.setting(DUPES)};
    // A list's temporary file is made in the list's own directory, so only the directory part of
    // ALLFILES is kept.
    eachlistedarea(run, [&directories](const std::string &FILEDEST, const std::string &ALLFILES) {
        directories.insert(FILEDEST);
        directories.insert(dosdirectory(ALLFILES));
    });
    for (const std::string &removed : removetemporaries(
             run.disk, std::vector<std::string>(directories.begin(), directories.end())))
        printactivity(run, format("\nRemoved unfinished file %s.", removed.c_str()));
}
