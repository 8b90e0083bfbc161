/*
 * Two passes walk the same tick list and split it by area: the first takes ticks whose area
 * `seekarea` finds, the second those it does not find. Both journal the intended moves, move the
 * data file, write the report entry and move or delete the tick file last, since the entry is read
 * from it. Ticks already marked processed are skipped, so earlier passes decide what is left here.
 * A report is opened at its first entry and gets its footer before it is closed.
 */
#include "process/knownpasses.h"

#include <string>

#include "config/arealookup.h"
#include "console/safepoint.h"
#include "filelist/allfiles.h"
#include "intake/ticklist.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "process/replaces.h"
#include "process/reports.h"
#include "process/transfer.h"
#include "run/run.h"

namespace {

// INBOUNDDIR holds the key of a setting, not a path: compared with INBOUND it tells the stage, and
// looked up it gives the directory.
bool inboundstage(const Run &run) {
    return run.intake.INBOUNDDIR == INBOUND;
}

// File names are appended to this text as it is, so the setting has to end in a path separator.
const std::string &workdir(const Run &run) {
    return run.setting(run.intake.INBOUNDDIR);
}

} // namespace

int processknown(Run &run) {
    bool inbound = inboundstage(run);
    std::string LASTAREA;
    bool KNOWN = false;
    for (int i = 0; i < run.intake.NUMBEROFTICKS; ++i) {
        stopifasked(run);
        TICK &tick = run.intake.tick[i];
        if (tick.processed)
            continue;
        if (!seekarea(run, tick.areaname))
            continue;
        std::string tickorigin = workdir(run) + tick.tickfilename;
        std::string tickdestination = run.setting(TICKDEST) + tick.tickfilename;
        std::string fileorigin = workdir(run) + tick.filename;
        std::string filedestination = run.areas.FILEDEST + tick.filename;

        journaltick(run, i, inbound ? RecordKind::known : RecordKind::pending, tickorigin,
                    run.on(DELETETICK) ? "" : tickdestination, fileorigin, filedestination);
        bool moved = copyorrename(run, fileorigin, filedestination, 0, i);
        // Leaving here comes before the report is opened, so a tick kept for the next run causes
        // neither a report nor an entry.
        if (tickleftfornextrun(run, i, fileorigin, filedestination, moved))
            continue;
        // Runs after the move because `replaceolderfile` requires the new file in FILEDEST. The
        // value is set for ticks without a replacement too, or an earlier tick's name would show
        // in this entry.
        run.file.REPLACED = run.on(REPLACES) ? replaceolderfile(run, i) : "";
        if (inbound && !KNOWN) {
            openknownstream(run);
            KNOWN = true;
        }
        if (equalsignorecase(tick.areaname, LASTAREA)) {
            if (inbound) {
                writeknownmessy(run, i, tickorigin);
            } else {
                readtickvalues(run, tickorigin, i);
                journalvalues(run);
                tick.processed = 1;
            }
        } else if (inbound) {
            // At a change of area with one announcement per area, a full report makes the
            // entry writer announce the previous area and begin anew with this area's header.
            if (!LASTAREA.empty() && run.on(ANNOUNCEPERAREA))
                run.reports.NUMBERMSG = run.settings.MAXMSG;
            else
                writeheaderknown(run, i);
            writeknownmessy(run, i, tickorigin);
        } else {
            tick.processed = 1;
            readtickvalues(run, tickorigin, i);
            journalvalues(run);
        }
        LASTAREA = tick.areaname;
        // Added after the entry, because a split inside `writeknownmessy` writes the old total and
        // zeroes it. With MAXMSG 2 and sizes 100, 250 and 40, the third call writes a footer of
        // 350, and the new report's total then starts at 40.
        run.reports.TOTALSIZEKNOWN = addsaturating(run.reports.TOTALSIZEKNOWN, run.file.FILESIZE);
        addtoallfileslist(run, i);
        bool tickmoved = run.on(DELETETICK) ? dosremove(run.disk, tickorigin)
                                            : copyorrename(run, tickorigin, tickdestination, 1, i);
        journaltickmoved(run, tickmoved);
        // Kept for the next tick: when that one splits the report, `run.areas` already describes
        // its own area, while the announcement needs this one's description.
        run.areas.OLDFILEECHODESC = run.areas.FILEECHODESC;
    }
    if (!inbound || !KNOWN)
        return 1;
    footer(run.reports.TOTALSIZEKNOWN, run.reports.knownstream);
    return closereport(run, run.reports.knownstream);
}

int processunknown(Run &run) {
    std::string LASTAREA;
    bool UNKNOWN = false;
    for (int i = 0; i < run.intake.NUMBEROFTICKS; ++i) {
        stopifasked(run);
        TICK &tick = run.intake.tick[i];
        if (tick.processed)
            continue;
        if (seekarea(run, tick.areaname))
            continue;
        std::string tickorigin = workdir(run) + tick.tickfilename;
        // Tick files go here whatever DELETETICK says, next to their data files.
        std::string tickdestination = run.setting(UNKNOWNAREA) + tick.tickfilename;
        std::string fileorigin = workdir(run) + tick.filename;
        std::string filedestination = run.setting(UNKNOWNAREA) + tick.filename;

        journaltick(run, i, RecordKind::unknown, tickorigin, tickdestination, fileorigin,
                    filedestination);
        bool moved = copyorrename(run, fileorigin, filedestination, 0, i);
        if (tickleftfornextrun(run, i, fileorigin, filedestination, moved))
            continue;
        if (!UNKNOWN) {
            openunknownstream(run);
            UNKNOWN = true;
        }
        if (!equalsignorecase(tick.areaname, LASTAREA))
            writeheaderunknown(run, i);
        writeunknownmessy(run, i, tickorigin);
        LASTAREA = tick.areaname;
        run.reports.TOTALSIZEUNKNOWN =
            addsaturating(run.reports.TOTALSIZEUNKNOWN, run.file.FILESIZE);
        journaltickmoved(run, copyorrename(run, tickorigin, tickdestination, 1, i));
    }
    if (!UNKNOWN)
        return 1;
    footer(run.reports.TOTALSIZEUNKNOWN, run.reports.unknownstream);
    return closereport(run, run.reports.unknownstream);
}
