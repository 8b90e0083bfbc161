#include "process/knownpasses.h"

#include <string>

#include "console/safepoint.h"
#include "filelist/allfiles.h"
#include "intake/ticklist.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/saturating.h"
#include "process/archivedescription.h"
#include "process/replaces.h"
#include "process/reports.h"
#include "process/tickrecord.h"
#include "process/transfer.h"

namespace {

EntryValues entryvalues(const Tick &tick, const Moved &moved,
                        const std::vector<std::string> &replaced) {
    return {moved.size, moved.date, tick.origin, tick.description, replaced};
}

} // namespace

int processknown(Stage &stage) {
    const Settings &settings = stage.settings;
    Reports &reports = stage.reports;
    bool inbound = stage.inbound();
    std::string lastarea;
    bool known = false;
    for (Tick &tick : stage.intake.ticks) {
        stopifasked(stage.activity);
        if (tick.processed)
            continue;
        std::optional<Area> area = seekarea(stage.areas, stage.activity, tick.areaname);
        if (!area)
            continue;
        std::string tickorigin = stage.workdir() + tick.tickfilename;
        std::string tickdestination = settings[TICKDEST] + tick.tickfilename;
        std::string fileorigin = stage.workdir() + tick.filename;
        std::string filedestination = area->destination + tick.filename;

        JournalRecord r =
            tickrecord(stage, inbound ? RecordKind::known : RecordKind::pending, tick, tickorigin,
                       settings.on(DELETETICK) ? "" : tickdestination, fileorigin, filedestination);
        r.area = *area;
        journaltick(stage.journal, std::move(r));
        Moved moved =
            copyorrename(stage.disk, stage.activity, tick.filename, fileorigin, filedestination, 0);
        if (tickleftfornextrun(stage.disk, stage.activity, stage.journal, tick, fileorigin,
                               filedestination, moved.done())) {
            ++stage.tally.left;
            continue;
        }
        ++stage.tally.filed;
        tick.description = filedescription(settings, stage.disk, tick, filedestination);
        std::vector<std::string> replaced =
            settings.on(REPLACES)
                ? replaceolderfiles(stage.lists, stage.areas, tick, *area, settings.on(LONGNAMES))
                : std::vector<std::string>();
        EntryValues values = entryvalues(tick, moved, replaced);
        ReportEntry entry{tick, tickorigin, stage.intake.status, values};
        if (inbound && !known) {
            openknownstream(reports);
            known = true;
        }
        tick.processed = true;
        if (!inbound) {
            readtickvalues(stage.activity, tick, stage.intake.status, tickorigin);
            journalvalues(stage.journal, values);
        } else {
            if (!equalsignorecase(tick.areaname, lastarea)) {
                // At a change of area with one announcement per area, a full report makes the
                // entry writer announce the previous area and begin anew with this area's
                // header.
                if (!lastarea.empty() && settings.on(ANNOUNCEPERAREA))
                    reports.numbermsg = settings.maxmsg;
                else
                    writeheaderknown(reports, tick.areaname, *area);
            }
            writeknownmessy(reports, entry, *area);
        }
        lastarea = tick.areaname;
        reports.totalsizeknown = addsaturating(reports.totalsizeknown, values.size);
        addtoallfileslist(stage.lists, tick.areaname, tick.filename, *area, values);
        bool tickmoved = settings.on(DELETETICK)
                             ? bool(dosremove(stage.disk, tickorigin))
                             : copyorrename(stage.disk, stage.activity, tick.tickfilename,
                                            tickorigin, tickdestination, 1)
                                   .done();
        journaltickmoved(stage.journal, tickmoved);
    }
    if (!inbound || !known)
        return 1;
    footer(reports.totalsizeknown, reports.knownstream);
    return closereport(reports, reports.knownstream);
}

int processunknown(Stage &stage) {
    const Settings &settings = stage.settings;
    Reports &reports = stage.reports;
    std::string lastarea;
    bool unknown = false;
    for (Tick &tick : stage.intake.ticks) {
        stopifasked(stage.activity);
        if (tick.processed)
            continue;
        if (seekarea(stage.areas, stage.activity, tick.areaname))
            continue;
        std::string tickorigin = stage.workdir() + tick.tickfilename;
        std::string tickdestination = settings[UNKNOWNAREA] + tick.tickfilename;
        std::string fileorigin = stage.workdir() + tick.filename;
        std::string filedestination = settings[UNKNOWNAREA] + tick.filename;

        journaltick(stage.journal, tickrecord(stage, RecordKind::unknown, tick, tickorigin,
                                              tickdestination, fileorigin, filedestination));
        Moved moved =
            copyorrename(stage.disk, stage.activity, tick.filename, fileorigin, filedestination, 0);
        if (tickleftfornextrun(stage.disk, stage.activity, stage.journal, tick, fileorigin,
                               filedestination, moved.done())) {
            ++stage.tally.left;
            continue;
        }
        tick.description = filedescription(settings, stage.disk, tick, filedestination);
        if (!unknown) {
            openunknownstream(reports);
            unknown = true;
        }
        if (!equalsignorecase(tick.areaname, lastarea))
            writeheaderunknown(reports, tick.areaname);
        EntryValues values = entryvalues(tick, moved, {});
        tick.processed = true;
        ++stage.tally.waiting;
        ++stage.tally.unknown;
        writeunknownmessy(reports, {tick, tickorigin, stage.intake.status, values});
        lastarea = tick.areaname;
        reports.totalsizeunknown = addsaturating(reports.totalsizeunknown, values.size);
        journaltickmoved(stage.journal, copyorrename(stage.disk, stage.activity, tick.tickfilename,
                                                     tickorigin, tickdestination, 1)
                                            .done());
    }
    if (!unknown)
        return 1;
    footer(reports.totalsizeunknown, reports.unknownstream);
    return closereport(reports, reports.unknownstream);
}
