#include "process/knownpasses.h"

#include <optional>
#include <string>
#include <vector>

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

// A tick the pass handles: where its tick file and file go, and its journal record.
struct Planned {
    Tick &tick;
    Area area;
    std::string tickorigin, tickdestination, fileorigin, filedestination;
    std::optional<JournalRecord> record;
    long id = 0;
};

// The ticks of listed areas that the pass handles, in their order, with their records written.
std::vector<Planned> planknown(Stage &stage) {
    const Settings &settings = stage.settings;
    std::vector<Planned> planned;
    for (Tick &tick : stage.intake.ticks) {
        if (tick.processed)
            continue;
        std::optional<Area> area = seekarea(stage.areas, stage.activity, tick.areaname);
        if (!area)
            continue;
        Planned p{tick,
                  *area,
                  stage.workdir() + tick.tickfilename,
                  settings[TICKDEST] + tick.tickfilename,
                  stage.workdir() + tick.filename,
                  area->destination + tick.filename,
                  std::nullopt};
        p.record = tickrecord(stage, stage.inbound() ? RecordKind::known : RecordKind::pending,
                              tick, p.tickorigin, settings.on(DELETETICK) ? "" : p.tickdestination,
                              p.fileorigin, p.filedestination);
        p.record->area = *area;
        planned.push_back(std::move(p));
    }
    writerecords(stage.journal, planned);
    return planned;
}

} // namespace

int processknown(Stage &stage) {
    const Settings &settings = stage.settings;
    Reports &reports = stage.reports;
    bool inbound = stage.inbound();
    std::string lastarea;
    bool known = false;
    for (Planned &p : planknown(stage)) {
        stopifasked(stage.activity);
        Tick &tick = p.tick;
        const Area &area = p.area;
        journalbegin(stage.journal, p.id);
        Moved moved = copyorrename(stage.disk, stage.activity, tick.filename, p.fileorigin,
                                   p.filedestination, 0);
        if (tickleftfornextrun(stage.disk, stage.activity, stage.journal, tick, p.fileorigin,
                               p.filedestination, moved.done())) {
            ++stage.tally.left;
            continue;
        }
        ++stage.tally.filed;
        tick.description = filedescription(settings, stage.disk, tick, p.filedestination);
        std::vector<std::string> replaced =
            settings.on(REPLACES)
                ? replaceolderfiles(stage.lists, stage.areas, tick, area, settings.on(LONGNAMES))
                : std::vector<std::string>();
        EntryValues values = entryvalues(tick, moved, replaced);
        ReportEntry entry{tick, p.tickorigin, stage.intake.status, values};
        if (inbound && !known) {
            openknownstream(reports);
            known = true;
        }
        tick.processed = true;
        if (!inbound) {
            readtickvalues(stage.activity, tick, stage.intake.status, p.tickorigin);
            journalvalues(stage.journal, values);
        } else {
            if (!equalsignorecase(tick.areaname, lastarea)) {
                // At a change of area with one announcement per area, a full report makes the
                // entry writer announce the previous area and begin anew with this area's
                // header.
                if (!lastarea.empty() && settings.on(ANNOUNCEPERAREA))
                    reports.numbermsg = settings.maxmsg;
                else
                    writeheaderknown(reports, tick.areaname, area);
            }
            writeknownmessy(reports, entry, area);
        }
        lastarea = tick.areaname;
        reports.totalsizeknown = addsaturating(reports.totalsizeknown, values.size);
        addtoallfileslist(stage.lists, tick.areaname, tick.filename, area, values);
        bool tickmoved = settings.on(DELETETICK)
                             ? bool(dosremove(stage.disk, p.tickorigin))
                             : copyorrename(stage.disk, stage.activity, tick.tickfilename,
                                            p.tickorigin, p.tickdestination, 1)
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
    std::vector<Planned> planned;
    for (Tick &tick : stage.intake.ticks) {
        if (tick.processed || seekarea(stage.areas, stage.activity, tick.areaname))
            continue;
        Planned p{tick,
                  Area{},
                  stage.workdir() + tick.tickfilename,
                  settings[UNKNOWNAREA] + tick.tickfilename,
                  stage.workdir() + tick.filename,
                  settings[UNKNOWNAREA] + tick.filename,
                  std::nullopt};
        p.record = tickrecord(stage, RecordKind::unknown, tick, p.tickorigin, p.tickdestination,
                              p.fileorigin, p.filedestination);
        planned.push_back(std::move(p));
    }
    writerecords(stage.journal, planned);
    std::string lastarea;
    bool unknown = false;
    for (Planned &p : planned) {
        stopifasked(stage.activity);
        Tick &tick = p.tick;
        journalbegin(stage.journal, p.id);
        Moved moved = copyorrename(stage.disk, stage.activity, tick.filename, p.fileorigin,
                                   p.filedestination, 0);
        if (tickleftfornextrun(stage.disk, stage.activity, stage.journal, tick, p.fileorigin,
                               p.filedestination, moved.done())) {
            ++stage.tally.left;
            continue;
        }
        tick.description = filedescription(settings, stage.disk, tick, p.filedestination);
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
        writeunknownmessy(reports, {tick, p.tickorigin, stage.intake.status, values});
        lastarea = tick.areaname;
        reports.totalsizeunknown = addsaturating(reports.totalsizeunknown, values.size);
        journaltickmoved(stage.journal, copyorrename(stage.disk, stage.activity, tick.tickfilename,
                                                     p.tickorigin, p.tickdestination, 1)
                                            .done());
    }
    if (!unknown)
        return 1;
    footer(reports.totalsizeunknown, reports.unknownstream);
    return closereport(reports, reports.unknownstream);
}
