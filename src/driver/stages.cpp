#include "driver/stages.h"

#include "console/safepoint.h"
#include "filelist/allfiles.h"
#include "intake/fileid.h"
#include "intake/ticklist.h"
#include "intake/unreadable.h"
#include "platform/format.h"
#include "process/badpasses.h"
#include "process/knownpasses.h"
#include "process/lateticks.h"
#include "process/reports.h"

namespace {

// Finds and reads the tick files of the directory being processed; false when there is none.
bool taketicks(Run &run, bool pending) {
    const char *directory = run.intake.workdir().c_str();
    if (checkinbound(run.intake) != 0) {
        printactivity(run.console, format("\nNo tick files found in directory : %s", directory));
        return false;
    }
    printactivity(run.console, format(pending ? "\n%d tick files found in directory : %s"
                                              : "\n%d Tick files found in directory : %s",
                                      static_cast<int>(run.intake.ticks.size()), directory));
    readtickfile(run.intake);
    leaveunreadableticks(run.intake);
    expectnames(run.lists, run.intake.ticks);
    return true;
}

void pendingstage(Run &run) {
    run.intake.directory = UNKNOWNAREA;
    if (!taketicks(run, true))
        return;
    Stage stage = run.stage();
    run.intake.status = "Was UNKNOWN now DUPE!";
    processdupes(stage);
    run.intake.status = "Was UNKNOWN now BAD!";
    processbadtickfiles(stage);
    run.intake.status = "Was UNKNOWN now KNOWN!";
    processknown(stage);
    writeallfileslists(run.lists);
    // What no pass took still waits for its area to be listed.
    for (const Tick &tick : run.intake.ticks)
        if (!tick.processed)
            ++run.tally.waiting;
}

void fileidstep(Run &run) {
    run.intake.directory = INBOUND;
    if (!run.on(FILE_ID))
        return;
    const char *directory = run.setting(INBOUND).c_str();
    if (checkinbound_file_ids(run.intake) != 0) {
        printactivity(run.console, format("\nNo FILE_ID's found in directory : %s", directory));
        return;
    }
    printactivity(run.console, format("\n%d FILE_ID.* found in directory : %s",
                                      static_cast<int>(run.intake.listings.size()), directory));
    printactivity(run.console, "\nConverting FILE_ID's to GRVL????.TIC files");
    convert_id_to_tic(run.intake);
}

struct Pass {
    const char *STATUS;
    int (*run)(Stage &);
    const char *report;
    const char *subject; // none: the known report's subject depends on ANNOUNCEPERAREA
    bool listsfiles;     // its entries go into the all-files lists, written after it
};

const Pass INBOUND_PASSES[] = {
    {"DUPE!", processdupes, DUPESREPORT, DUPESSUBJECT, false},
    {"BAD!", processbadtickfiles, BADREPORT, BADSUBJECT, false},
    {"UNKNOWN!", processunknown, UNKNOWNREPORT, UNKNOWNSUBJECT, false},
    {"KNOWN!", processknown, KNOWNREPORT, nullptr, true},
};

void inboundstage(Run &run) {
    takebacklateticks(run.settings, run.disk, run.console);
    if (!taketicks(run, false))
        return;
    Stage stage = run.stage();
    for (const Pass &pass : INBOUND_PASSES) {
        stopifasked(run.console);
        run.intake.status = pass.STATUS;
        int written = pass.run(stage);
        if (pass.listsfiles)
            writeallfileslists(run.lists);
        announcereport(run.reports, written, pass.report, pass.subject);
    }
}

} // namespace

void runstages(Run &run) {
    pendingstage(run);
    stopifasked(run.console);
    fileidstep(run);
    stopifasked(run.console);
    run.reports.totalsizeknown = 0;
    run.reports.totalsizeunknown = 0;
    inboundstage(run);
    stopifasked(run.console);
}
