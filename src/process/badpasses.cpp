#include "process/badpasses.h"

#include <optional>
#include <string>
#include <vector>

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
    std::vector<Tick> &ticks = stage.intake.ticks;
    std::size_t count = ticks.size();
    // The dupes first, each with the tick whose file it names again. Step i looks for later
    // copies of the file that tick i - 1 names.
    struct Planned {
        Tick &tick;
        const Tick &first;
        std::string tickorigin, tickdestination;
        std::optional<JournalRecord> record;
        long id = 0;
    };
    std::vector<Planned> planned;
    std::vector<bool> dupe(count, false);
    std::optional<std::string> lastfile = count > 0 ? comparedname(ticks[0]) : std::nullopt;
    for (std::size_t i = 1; i < count; ++i) {
        for (std::size_t x = i; x < count; ++x) {
            Tick &tick = ticks[x];
            if (tick.processed || dupe[x] || !lastfile || !comparedname(tick) ||
                !equalsignorecase(tick.filename, *lastfile))
                continue;
            dupe[x] = true;
            Planned p{tick, ticks[i - 1], stage.workdir() + tick.tickfilename,
                      stage.settings[DUPES] + tick.tickfilename, std::nullopt};
            if (inbound)
                p.record = tickrecord(stage, RecordKind::dupe, tick, p.tickorigin,
                                      p.tickdestination, "", "");
            planned.push_back(std::move(p));
        }
        lastfile = comparedname(ticks[i]);
    }
    writerecords(stage.journal, planned);
    bool dupes = false;
    for (Planned &p : planned) {
        stopifasked(stage.activity);
        Tick &tick = p.tick;
        journalbegin(stage.journal, p.id);
        if (inbound && !dupes) {
            opendupestream(stage.reports);
            dupes = true;
        }
        EntryValues values{0, "", tick.origin, tick.description, {}};
        tick.processed = true;
        ++stage.tally.dupes;
        stage.activity.note(format("Dupe tick %s, area %s: its file %s came with tick %s too.",
                                   tick.tickfilename.c_str(), tick.areaname.c_str(),
                                   tick.filename.c_str(), p.first.tickfilename.c_str()),
                            Severity::info);
        if (inbound)
            writedupemessy(stage.reports, {tick, p.tickorigin, stage.intake.status, values});
        else
            readtickvalues(stage.activity, tick, stage.intake.status, p.tickorigin);
        journaltickmoved(stage.journal, copyorrename(stage.disk, stage.activity, tick.tickfilename,
                                                     p.tickorigin, p.tickdestination, 1)
                                            .done());
    }
    if (!dupes)
        return 1;
    return closereport(stage.reports, stage.reports.dupestream);
}

int processbadtickfiles(Stage &stage) {
    bool inbound = stage.inbound();
    Reports &reports = stage.reports;
    // The bad ticks and the ticks that wait for their files, first, in their order.
    struct Planned {
        Tick &tick;
        const char *reason;
        bool waits;
        std::string tickorigin, tickdestination, fileorigin, filedestination;
        std::optional<JournalRecord> record;
        long id = 0;
    };
    std::vector<Planned> planned;
    for (Tick &tick : stage.intake.ticks) {
        if (tick.processed)
            continue;
        std::string tickorigin = stage.workdir() + tick.tickfilename;
        std::string fileorigin = stage.workdir() + tick.filename;
        // A file counts as there when the directory search finds it.
        bool fileexists = !tick.filename.empty() && tick.namefault == NameFault::none &&
                          dospresent(stage.disk, fileorigin, stage.settings.on(LONGNAMES));
        const char *reason = badreason(stage, tick, tickorigin, fileorigin, fileexists);
        if (reason == nullptr)
            continue;
        bool waits = reason == FILENOTFOUND && inbound &&
                     waitsforfile(stage.settings, stage.clock, stage.disk, tickorigin);
        Planned p{tick,
                  reason,
                  waits,
                  tickorigin,
                  stage.settings[BADTICKS] + tick.tickfilename,
                  fileexists ? fileorigin : "",
                  fileexists ? stage.settings[BADTICKS] + tick.filename : "",
                  std::nullopt};
        if (inbound && !waits)
            p.record = tickrecord(stage, RecordKind::bad, tick, p.tickorigin, p.tickdestination,
                                  p.fileorigin, p.filedestination, reason);
        planned.push_back(std::move(p));
    }
    writerecords(stage.journal, planned);
    bool bad = false;
    for (Planned &p : planned) {
        stopifasked(stage.activity);
        Tick &tick = p.tick;
        if (p.waits) {
            // Left where it is for a later run; the passes after this one skip it.
            printactivity(stage.activity, format("\n%s waits for its file %s.",
                                                 tick.tickfilename.c_str(), tick.filename.c_str()));
            tick.processed = true;
            ++stage.tally.left;
            continue;
        }
        stage.activity.note(format("Bad tick %s, area %s, file %s: %s", tick.tickfilename.c_str(),
                                   tick.areaname.c_str(), tick.filename.c_str(), p.reason),
                            Severity::info);
        if (inbound && !bad) {
            openbadstream(reports);
            bad = true;
        }
        // Its file may still come: the next run takes the tick back when it has.
        if (p.reason == FILENOTFOUND && inbound)
            rememberlatetick(stage.disk, stage.activity, {tick.tickfilename, tick.filename});
        journalbegin(stage.journal, p.id);
        // A file that is there goes to the bad-tick directory with its tick file, so that a
        // file of a bad tick never reaches an area.
        Moved moved;
        if (!p.fileorigin.empty()) {
            moved = copyorrename(stage.disk, stage.activity, tick.filename, p.fileorigin,
                                 p.filedestination, 0);
            if (tickleftfornextrun(stage.disk, stage.activity, stage.journal, tick, p.fileorigin,
                                   p.filedestination, moved.done())) {
                ++stage.tally.left;
                continue;
            }
        }
        EntryValues values{moved.size, moved.date, tick.origin, tick.description, {}};
        tick.processed = true;
        ++stage.tally.bad;
        if (inbound)
            writebadmessy(reports, p.reason, {tick, p.tickorigin, stage.intake.status, values});
        else
            readtickvalues(stage.activity, tick, stage.intake.status, p.tickorigin);
        journaltickmoved(stage.journal, copyorrename(stage.disk, stage.activity, tick.tickfilename,
                                                     p.tickorigin, p.tickdestination, 1)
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
