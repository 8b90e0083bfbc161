#include "process/badpasses.h"

#include <optional>
#include <string>

#include "console/safepoint.h"
#include "intake/ticklist.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/format.h"
#include "process/lateticks.h"
#include "process/reports.h"
#include "process/tickchecks.h"
#include "process/tickrecord.h"
#include "process/transfer.h"

namespace {

// True for a tick file that the FILE_ID step of this run, or of an interrupted one, wrote: it is
// the system's own.
bool owntick(const Intake &intake, const std::string &tickorigin) {
    for (const std::string &own : intake.ownticks)
        if (equalsignorecase(own, tickorigin))
            return true;
    return false;
}

// The reason a tick is bad, or none when it is left for the area passes. The sender is checked
// first, where ticks arrive; the file's contents last, when everything else is in order.
const char *badreason(const Stage &stage, const Tick &tick, const std::string &tickorigin,
                      const std::string &fileorigin, bool fileexists) {
    if (stage.inbound() && !owntick(stage.intake, tickorigin))
        if (const char *fault = senderfault(stage.settings, tick))
            return fault;
    if (tick.namefault == NameFault::not83)
        return NOT83NAME;
    if (tick.namefault == NameFault::control)
        return CONTROLNAME;
    if (tick.namefault == NameFault::unusable)
        return UNUSABLENAME;
    if (tick.filename.empty())
        return NOFILENAME;
    if (tick.areaname.empty())
        return fileexists ? EMPTYFIELD : NOFILEFOUND;
    if (!fileexists)
        return FILENOTFOUND;
    return stage.settings.on(CHECKCRC) ? contentfault(stage.disk, tick, fileorigin) : nullptr;
}

// The name a tick is compared by as a dupe; none for a name that cannot be used, whose tick is bad.
std::optional<std::string> comparedname(const Tick &tick) {
    if (tick.namefault != NameFault::none)
        return std::nullopt;
    return tick.filename;
}

} // namespace

int processdupes(Stage &stage) {
    bool inbound = stage.inbound();
    bool dupes = false;
    std::vector<Tick> &ticks = stage.intake.ticks;
    std::size_t count = ticks.size();
    // Step i looks for later copies of the file that tick i - 1 names.
    std::optional<std::string> lastfile = count > 0 ? comparedname(ticks[0]) : std::nullopt;
    for (std::size_t i = 1; i < count; ++i) {
        for (std::size_t x = i; x < count; ++x) {
            Tick &tick = ticks[x];
            if (tick.processed || !lastfile || !comparedname(tick) ||
                !equalsignorecase(tick.filename, *lastfile))
                continue;
            stopifasked(stage.activity);
            std::string tickorigin = stage.workdir() + tick.tickfilename;
            std::string tickdestination = stage.settings[DUPES] + tick.tickfilename;
            if (inbound && !dupes) {
                opendupestream(stage.reports);
                dupes = true;
            }
            EntryValues values{0, "", tick.origin, tick.description, {}};
            tick.processed = true;
            ++stage.tally.dupes;
            stage.activity.note(format("Dupe tick %s, area %s: its file %s came with tick %s too.",
                                       tick.tickfilename.c_str(), tick.areaname.c_str(),
                                       tick.filename.c_str(), ticks[i - 1].tickfilename.c_str()),
                                Severity::info);
            if (inbound) {
                journaltick(stage.journal, tickrecord(stage, RecordKind::dupe, tick, tickorigin,
                                                      tickdestination, "", ""));
                writedupemessy(stage.reports, {tick, tickorigin, stage.intake.status, values});
            } else {
                readtickvalues(stage.activity, tick, stage.intake.status, tickorigin);
            }
            journaltickmoved(stage.journal,
                             copyorrename(stage.disk, stage.activity, tick.tickfilename, tickorigin,
                                          tickdestination, 1)
                                 .done());
        }
        lastfile = comparedname(ticks[i]);
    }
    if (!dupes)
        return 1;
    return closereport(stage.reports, stage.reports.dupestream);
}

int processbadtickfiles(Stage &stage) {
    bool inbound = stage.inbound();
    bool bad = false;
    Reports &reports = stage.reports;
    for (Tick &tick : stage.intake.ticks) {
        stopifasked(stage.activity);
        std::string tickorigin = stage.workdir() + tick.tickfilename;
        std::string tickdestination = stage.settings[BADTICKS] + tick.tickfilename;
        std::string fileorigin = stage.workdir() + tick.filename;
        if (tick.processed)
            continue;
        // A file counts as there when the directory search finds it.
        bool fileexists = !tick.filename.empty() && tick.namefault == NameFault::none &&
                          dospresent(stage.disk, fileorigin, stage.settings.on(LONGNAMES));
        const char *reason = badreason(stage, tick, tickorigin, fileorigin, fileexists);
        if (reason == nullptr)
            continue;
        if (reason == FILENOTFOUND && inbound &&
            waitsforfile(stage.settings, stage.clock, stage.disk, tickorigin)) {
            // Left where it is for a later run; the passes after this one skip it.
            printactivity(stage.activity, format("\n%s waits for its file %s.",
                                                 tick.tickfilename.c_str(), tick.filename.c_str()));
            tick.processed = true;
            ++stage.tally.left;
            continue;
        }
        stage.activity.note(format("Bad tick %s, area %s, file %s: %s", tick.tickfilename.c_str(),
                                   tick.areaname.c_str(), tick.filename.c_str(), reason),
                            Severity::info);
        if (inbound && !bad) {
            openbadstream(reports);
            bad = true;
        }
        std::string filedestination = fileexists ? stage.settings[BADTICKS] + tick.filename : "";
        // Its file may still come: the next run takes the tick back when it has.
        if (reason == FILENOTFOUND && inbound)
            rememberlatetick(stage.disk, stage.activity, {tick.tickfilename, tick.filename});
        if (inbound)
            journaltick(stage.journal,
                        tickrecord(stage, RecordKind::bad, tick, tickorigin, tickdestination,
                                   fileexists ? fileorigin : "", filedestination, reason));
        // A file that is there goes to the bad-tick directory with its tick file, so that a
        // file of a bad tick never reaches an area.
        Moved moved;
        if (fileexists) {
            moved = copyorrename(stage.disk, stage.activity, tick.filename, fileorigin,
                                 filedestination, 0);
            if (tickleftfornextrun(stage.disk, stage.activity, stage.journal, tick, fileorigin,
                                   filedestination, moved.done())) {
                ++stage.tally.left;
                continue;
            }
        }
        EntryValues values{moved.size, moved.date, tick.origin, tick.description, {}};
        tick.processed = true;
        ++stage.tally.bad;
        if (inbound)
            writebadmessy(reports, reason, {tick, tickorigin, stage.intake.status, values});
        else
            readtickvalues(stage.activity, tick, stage.intake.status, tickorigin);
        journaltickmoved(stage.journal, copyorrename(stage.disk, stage.activity, tick.tickfilename,
                                                     tickorigin, tickdestination, 1)
                                            .done());
    }
    if (!bad)
        return 1;
    // A report whose only tick was left for the next run has nothing to announce.
    if (reports.numbermsg == 0) {
        std::string name = reports.badstream.path();
        reports.badstream.close();
        dosremove(stage.disk, name);
        return 1;
    }
    return closereport(reports, reports.badstream);
}
