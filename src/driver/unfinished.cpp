/*
 * Gathers the directories to search into a set, so that one shared by several areas is searched
 * once, then shows each name the removal returns.
 */
#include "driver/unfinished.h"

#include <set>
#include <string>
#include <vector>

#include "config/arealookup.h"
#include "console/console.h"
#include "driver/run.h"
#include "platform/dosfs.h"
#include "platform/format.h"
#include "platform/stalefiles.h"

void removeunfinishedfiles(Run &run) {
    // The set compares text, so two spellings of one directory stay two entries.
    std::set<std::string> directories = {"",
                                         run.setting(INBOUND),
                                         run.setting(MESSAGEBASE),
                                         run.setting(UNKNOWNAREA),
                                         run.setting(TICKDEST),
                                         run.setting(BADTICKS),
                                         run.setting(DUPES)};
    eachlistedarea(run.areas, [&directories](const Area &area) {
        directories.insert(area.destination);
        // A list's hidden replacement is made beside the list, which may lie outside the area's
        // destination, so both directories go in.
        directories.insert(dosdirectory(area.allfiles));
    });
    for (const std::string &removed : removetemporaries(
             run.disk, std::vector<std::string>(directories.begin(), directories.end())))
        printactivity(run.console, format("\nRemoved unfinished file %s.", removed.c_str()));
}
