#include "process/badpasses.h"

#include <string>

#include "console/console.h"
#include "console/safepoint.h"
#include "intake/ticklist.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/format.h"
#include "process/reports.h"
#include "process/tickchecks.h"
#include "process/transfer.h"
#include "run/run.h"

namespace {

bool inboundstage(const Run &run) {
    return run.intake.INBOUNDDIR == INBOUND;
}

const std::string &workdir(const Run &run) {
    return run.setting(run.intake.INBOUNDDIR);
}

// True for a tick file that the FILE_ID step of this run wrote: it is the system's own.
bool owntick(const Run &run, const std::string &tickorigin) {
    for (const std::string &own : run.intake.OWNTICKS)
        if (equalsignorecase(own, tickorigin))
            return true;
    return false;
}

// The reason a tick is bad, or none when it is left for the area passes. The sender is checked
// first, where ticks arrive; the file's contents last, when everything else is in order.
const char *badreason(const Run &run, const TICK &tick, const std::string &tickorigin,
                      const std::string &fileorigin, bool fileexists) {
    if (inboundstage(run) && !owntick(run, tickorigin))
        if (const char *fault = senderfault(run, tick))
            return fault;
    if (tick.not83)
        return NOT83NAME;
    if (tick.filename.empty())
        return NOFILENAME;
    if (tick.areaname.empty())
        return fileexists ? EMPTYFIELD : NOFILEFOUND;
    if (!fileexists)
        return FILENOTFOUND;
    return run.on(CHECKCRC) ? contentfault(tick, fileorigin) : nullptr;
}

} // namespace

int processdupes(Run &run) {
    bool inbound = inboundstage(run);
    bool DUPES = false;
    auto &ticks = run.intake.tick;
    int count = run.intake.NUMBEROFTICKS;
    // Step i looks for later copies of the file that tick i - 1 names.
    std::string LASTFILE = count > 0 ? ticks[0].filename : std::string();
    for (int i = 1; i < count; ++i) {
        for (int x = i; x < count; ++x) {
            TICK &tick = ticks[x];
            if (tick.processed || !equalsignorecase(tick.filename, LASTFILE))
                continue;
            stopifasked(run);
            std::string tickorigin = workdir(run) + tick.tickfilename;
            std::string tickdestination = run.setting(::DUPES) + tick.tickfilename;
            if (inbound && !DUPES) {
                opendupestream(run);
                DUPES = true;
            }
            run.file.FILESIZE = 0;
            run.file.FILEDATE = "";
            if (inbound) {
                journaltick(run, x, RecordKind::dupe, tickorigin, tickdestination, "", "");
                writedupemessy(run, x, tickorigin);
            } else {
                readtickvalues(run, tickorigin, x);
                tick.processed = 1;
            }
            journaltickmoved(run, copyorrename(run, tickorigin, tickdestination, 1, x));
        }
        LASTFILE = ticks[i].filename;
    }
    if (!DUPES)
        return 1;
    return closereport(run, run.reports.dupestream);
}

int processbadtickfiles(Run &run) {
    bool inbound = inboundstage(run);
    bool BAD = false;
    for (int i = 0; i < run.intake.NUMBEROFTICKS; ++i) {
        stopifasked(run);
        TICK &tick = run.intake.tick[i];
        std::string tickorigin = workdir(run) + tick.tickfilename;
        std::string tickdestination = run.setting(BADTICKS) + tick.tickfilename;
        std::string fileorigin = workdir(run) + tick.filename;
        if (tick.processed)
            continue;
        // A file counts as there when the directory search finds it.
        bool fileexists = !tick.filename.empty() && !tick.not83 && dospresent(run.disk, fileorigin);
        const char *reason = badreason(run, tick, tickorigin, fileorigin, fileexists);
        if (reason == nullptr)
            continue;
        if (reason == FILENOTFOUND && inbound && waitsforfile(run, tickorigin)) {
            // Left where it is for a later run; the passes after this one skip it.
            printactivity(run, format("\n%s waits for its file %s.", tick.tickfilename.c_str(),
                                      tick.filename.c_str()));
            tick.processed = 1;
            continue;
        }
        if (inbound && !BAD) {
            openbadstream(run);
            BAD = true;
        }
        std::string filedestination = fileexists ? run.setting(BADTICKS) + tick.filename : "";
        if (inbound)
            journaltick(run, i, RecordKind::bad, tickorigin, tickdestination,
                        fileexists ? fileorigin : "", filedestination, reason);
        // A file that is there goes to the bad-tick directory with its tick file, so that a
        // file of a bad tick never reaches an area.
        if (fileexists) {
            bool moved = copyorrename(run, fileorigin, filedestination, 0, i);
            if (tickleftfornextrun(run, i, fileorigin, filedestination, moved))
                continue;
        } else {
            run.file.FILESIZE = -1;
            run.file.FILEDATE = "-1";
        }
        if (inbound) {
            writebadmessy(run, reason, i, tickorigin);
        } else {
            readtickvalues(run, tickorigin, i);
            tick.processed = 1;
        }
        journaltickmoved(run, copyorrename(run, tickorigin, tickdestination, 1, i));
    }
    if (!BAD)
        return 1;
    // A report whose only tick was left for the next run has nothing to announce.
    if (run.reports.NUMBERMSG == 0) {
        std::string name = run.reports.badstream.path();
        run.reports.badstream.close();
        dosremove(run.disk, name);
        return 1;
    }
    return closereport(run, run.reports.badstream);
}
