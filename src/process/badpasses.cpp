#include "process/badpasses.h"

#include <string>

#include "intake/ticklist.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "process/reports.h"
#include "process/transfer.h"
#include "run/run.h"

namespace {

bool inboundstage(const Run &run) {
    return run.intake.INBOUNDDIR == INBOUND;
}

const std::string &workdir(const Run &run) {
    return run.setting(run.intake.INBOUNDDIR);
}

// The reason a tick is bad, or none when it is left for the area passes.
const char *badreason(const TICK &tick, bool fileexists) {
    if (tick.filename.empty())
        return NOFILENAME;
    if (tick.areaname.empty())
        return fileexists ? EMPTYFIELD : NOFILEFOUND;
    return fileexists ? nullptr : FILENOTFOUND;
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
                writedupemessy(run, x, tickorigin);
            } else {
                readtickvalues(run, tickorigin, x);
                tick.processed = 1;
            }
            copyorrename(run, tickorigin, tickdestination, 1, x);
        }
        LASTFILE = ticks[i].filename;
    }
    if (!DUPES)
        return 1;
    return closereport(run.reports.dupestream);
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
        const char *reason = badreason(tick, !tick.filename.empty() && dospresent(fileorigin));
        if (reason == nullptr)
            continue;
        if (inbound && !BAD) {
            openbadstream(run);
            BAD = true;
        }
        if (reason == EMPTYFIELD) {
            std::string filedestination = run.setting(BADTICKS) + tick.filename;
            copyorrename(run, fileorigin, filedestination, 0, i);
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
        copyorrename(run, tickorigin, tickdestination, 1, i);
    }
    if (!BAD)
        return 1;
    return closereport(run.reports.badstream);
}
