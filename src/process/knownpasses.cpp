/*
 * Files the ticks of an intake in two passes, one for areas that seekarea finds and one for those
 * it does not. Each pass first plans its ticks and writes their journal records, then takes them
 * one at a time: the file moves first, the values go to the journal and, in the inbound stage, the
 * report, and the tick file leaves last. A tick whose file stayed behind is skipped and keeps
 * `processed` false. The passes share the tick list, the tally and the report counters through
 * Stage, so neither may run inside the other.
 */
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

// Size and date are those the move gave, not those the tick claims. The description is taken from
// the tick as it is now, so it has to be set before this call.
EntryValues entryvalues(const Tick &tick, const Moved &moved,
                        const std::vector<std::string> &replaced) {
    return {moved.size, moved.date, tick.origin, tick.description, replaced};
}

// A tick the pass handles: where its tick file and file go, and its journal record.
struct Planned {
    // Refers into the intake's tick list, so changes to `processed` and `description` reach the
    // later passes; the list must not grow or shrink while a plan is in use.
    Tick &tick;
    Area area;
    std::string tickorigin, tickdestination, fileorigin, filedestination;
    std::optional<JournalRecord> record;
    // Nothing here assigns it: the plan goes through writerecords before journalbegin reads it.
    long id = 0;
};

// A tick whose tick file goes into `tickdirectory` and its file into `filedirectory`.
Planned planned(const Stage &stage, Tick &tick, const Area &area, const std::string &tickdirectory,
                const std::string &filedirectory) {
    // Paths are joined as they stand, so both directories must already end in a separator. The
    // values follow the order of the fields in Planned.
    return {tick,
            area,
            stage.workdir() + tick.tickfilename,
            tickdirectory + tick.tickfilename,
            stage.workdir() + tick.filename,
            filedirectory + tick.filename,
            std::nullopt};
}

// The ticks of listed areas that the pass handles, in their order, with their records written.
std::vector<Planned> planknown(Stage &stage) {
    const Settings &settings = stage.settings;
    std::vector<Planned> ticks;
    AreaLookupStep lookups(stage.areas);
    for (Tick &tick : stage.intake.ticks) {
        if (tick.processed)
            continue;
        std::optional<Area> area = seekarea(stage.areas, stage.activity, tick.areaname);
        if (!area)
            continue;
        Planned p = planned(stage, tick, *area, settings[TICKDEST], area->destination);
        // With DELETETICK the record names no destination for the tick file; p.tickdestination is
        // still filled, but processknown does not read it then.
        p.record = tickrecord(stage, stage.inbound() ? RecordKind::known : RecordKind::pending,
                              tick, p.tickorigin, settings.on(DELETETICK) ? "" : p.tickdestination,
                              p.fileorigin, p.filedestination);
        p.record->area = *area;
        ticks.push_back(std::move(p));
    }
    // The records are written in one call before the caller moves the first file, so no move
    // happens without its record.
    writerecords(stage.journal, ticks);
    return ticks;
}

// The ticks of unlisted areas, in their order, with their records written.
std::vector<Planned> planunknown(Stage &stage) {
    const std::string &pending = stage.settings[UNKNOWNAREA];
    std::vector<Planned> ticks;
    AreaLookupStep lookups(stage.areas);
    for (Tick &tick : stage.intake.ticks) {
        // Looking at `processed` alone would not do: a listed tick whose file could not be moved
        // is still unprocessed, and without the area lookup it would end up in the pending
        // directory.
        if (tick.processed || seekarea(stage.areas, stage.activity, tick.areaname))
            continue;
        Planned p = planned(stage, tick, Area{}, pending, pending);
        p.record = tickrecord(stage, RecordKind::unknown, tick, p.tickorigin, p.tickdestination,
                              p.fileorigin, p.filedestination);
        ticks.push_back(std::move(p));
    }
    writerecords(stage.journal, ticks);
    return ticks;
}

// Moves the planned tick's file, its record being the current one; none when the move left the
// file where it was, and the tick for the next run.
std::optional<Moved> movefile(Stage &stage, Planned &p) {
    // The later journal calls for this tick take no id and belong to the record begun here, so a
    // tick must be finished before the next one is begun.
    journalbegin(stage.journal, p.id);
    Moved moved = copyorrename(stage.disk, stage.activity, p.tick.filename, p.fileorigin,
                               p.filedestination, 0);
    if (tickleftfornextrun(stage.disk, stage.activity, stage.journal, p.tick, p.fileorigin,
                           p.filedestination, moved.done())) {
        ++stage.tally.left;
        return std::nullopt;
    }
    return moved;
}

} // namespace

// Gives 1 without opening a report when no file could be moved; a tick file that fails to move
// afterwards does not change the result.
int processknown(Stage &stage) {
    const Settings &settings = stage.settings;
    Reports &reports = stage.reports;
    bool inbound = stage.inbound();
    std::string lastarea;
    bool known = false;
    for (Planned &p : planknown(stage)) {
        // Lies between two ticks, before the next record is begun, so a stop here leaves no tick
        // half handled.
        stopifasked(stage.activity);
        Tick &tick = p.tick;
        const Area &area = p.area;
        std::optional<Moved> moved = movefile(stage, p);
        if (!moved)
            continue;
        ++stage.tally.filed;
        tick.description = filedescription(settings, stage.disk, tick, p.filedestination);
        // Has to follow the move: replaceolderfiles takes nothing unless the new file is already
        // in the area directory.
        std::vector<std::string> replaced =
            settings.on(REPLACES)
                ? replaceolderfiles(stage.lists, stage.areas, tick, area, settings.on(LONGNAMES))
                : std::vector<std::string>();
        EntryValues values = entryvalues(tick, *moved, replaced);
        // Holds references only, so `values` and the plan must outlive it.
        ReportEntry entry{tick, p.tickorigin, stage.intake.status, values};
        // Opened at the first file moved, so a pass that moves none leaves no empty report.
        if (inbound && !known) {
            openknownstream(reports);
            known = true;
        }
        tick.processed = true;
        if (!inbound) {
            // These two calls are what writeknownmessy does in the inbound stage besides writing
            // the entry; here there is no report to write to.
            readtickvalues(stage.activity, tick, stage.intake.status, p.tickorigin);
            journalvalues(stage.journal, values);
        } else {
            // Only the previous tick's area is compared: areas in the order A, A, B, A get three
            // headers, not two.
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
        // Added after the entry is written, because writing it may split the report. With 900
        // bytes so far and a new file of 100, the split prints 900 and sets the total to 0, and
        // the 100 then counts for the new report.
        reports.totalsizeknown = addsaturating(reports.totalsizeknown, values.size);
        addtoallfileslist(stage.lists, tick.areaname, tick.filename, area, values);
        // The tick file goes last, so until the file is moved and listed it is still in the work
        // directory.
        bool tickmoved = settings.on(DELETETICK)
                             ? bool(dosremove(stage.disk, p.tickorigin))
                             : copyorrename(stage.disk, stage.activity, tick.tickfilename,
                                            p.tickorigin, p.tickdestination, 1)
                                   .done();
        journaltickmoved(stage.journal, tickmoved);
    }
    if (!inbound || !known)
        return 1;
    // Full reports were announced when they were split; this last one is only finished and closed,
    // and the result tells the caller whether there is something to announce.
    footer(reports.totalsizeknown, reports.knownstream);
    return closereport(reports, reports.knownstream);
}

// Unlike processknown it has no test of the stage, touches no all-files list, replaces no older
// files and moves the tick file even with DELETETICK on. A change of area brings a new header but
// never a new report.
int processunknown(Stage &stage) {
    const Settings &settings = stage.settings;
    Reports &reports = stage.reports;
    std::string lastarea;
    bool unknown = false;
    for (Planned &p : planunknown(stage)) {
        stopifasked(stage.activity);
        Tick &tick = p.tick;
        std::optional<Moved> moved = movefile(stage, p);
        if (!moved)
            continue;
        tick.description = filedescription(settings, stage.disk, tick, p.filedestination);
        if (!unknown) {
            openunknownstream(reports);
            unknown = true;
        }
        if (!equalsignorecase(tick.areaname, lastarea))
            writeheaderunknown(reports, tick.areaname);
        EntryValues values = entryvalues(tick, *moved, {});
        tick.processed = true;
        // Reached only when the file moved; one that stayed was counted as left in movefile, so no
        // tick is counted both ways.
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
