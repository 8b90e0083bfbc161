/*
 * Takes a run through its three stages, which share run.intake: INBOUNDDIR is set to the setting
 * of the stage's directory before the check for files, and readtickfile comes before the passes. A
 * stage that finds no files returns early and the next one still runs. STATUS is set before each
 * pass, and changes to the all-files lists stay queued until writeallfileslists.
 */
#include "driver/stages.h"

#include "console/console.h"
#include "console/safepoint.h"
#include "filelist/allfiles.h"
#include "intake/fileid.h"
#include "intake/ticklist.h"
#include "platform/format.h"
#include "process/badpasses.h"
#include "process/knownpasses.h"
#include "process/reports.h"
#include "run/run.h"

namespace {

// Runs no processunknown and drops what its passes return, so no announcereport follows here.
void pendingstage(Run &run) {
    run.intake.INBOUNDDIR = UNKNOWNAREA;
    const char *directory = run.setting(UNKNOWNAREA).c_str();
    if (checkinbound(run) != 0) {
        printactivity(run, format("\nNo tick files found in directory : %s", directory));
        return;
    }
    printactivity(run, format("\n%d tick files found in directory : %s", run.intake.NUMBEROFTICKS,
                              directory));
    readtickfile(run);
    run.intake.STATUS = "Was UNKNOWN now DUPE!";
    processdupes(run);
    run.intake.STATUS = "Was UNKNOWN now BAD!";
    processbadtickfiles(run);
    run.intake.STATUS = "Was UNKNOWN now KNOWN!";
    processknown(run);
    writeallfileslists(run);
}

void fileidstep(Run &run) {
    // Set before the FILE_ID test because inboundstage does not set it: otherwise a run with
    // FILE_ID off would go on with UNKNOWNAREA.
    run.intake.INBOUNDDIR = INBOUND;
    if (!run.on(FILE_ID))
        return;
    const char *directory = run.setting(INBOUND).c_str();
    if (checkinbound_file_ids(run) != 0) {
        printactivity(run, format("\nNo FILE_ID's found in directory : %s", directory));
        return;
    }
    printactivity(
        run, format("\n%d FILE_ID.* found in directory : %s", run.intake.NUMBEROFID, directory));
    printactivity(run, "\nConverting FILE_ID's to GRVL????.TIC files");
    convert_id_to_tic(run);
}

struct Pass {
    const char *STATUS;
    int (*run)(Run &);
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
    const char *directory = run.setting(INBOUND).c_str();
    if (checkinbound(run) != 0) {
        printactivity(run, format("\nNo tick files found in directory : %s", directory));
        return;
    }
    printactivity(run, format("\n%d Tick files found in directory : %s", run.intake.NUMBEROFTICKS,
                              directory));
    readtickfile(run);
    for (const Pass &pass : INBOUND_PASSES) {
        // Checked before each pass, so a stop signal seen here ends the run between passes, after
        // the lists and report of the previous one are done.
        stopifasked(run);
        run.intake.STATUS = pass.STATUS;
        int written = pass.run(run);
        // The lists are written before the announcement, so the queued entries do not wait for the
        // report.
        if (pass.listsfiles)
            writeallfileslists(run);
        announcereport(run, written, pass.report, pass.subject);
    }
}

} // namespace

void runstages(Run &run) {
    pendingstage(run);
    stopifasked(run);
    fileidstep(run);
    stopifasked(run);
    // Clears whatever the pending stage left in the totals, so that the inbound reports count from
    // zero.
    run.reports.TOTALSIZEKNOWN = 0;
    run.reports.TOTALSIZEUNKNOWN = 0;
    inboundstage(run);
    stopifasked(run);
}
