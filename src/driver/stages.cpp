#include "driver/stages.h"

#include "announce/announce.h"
#include "console/safepoint.h"
#include "filelist/allfiles.h"
#include "intake/fileid.h"
#include "intake/ticklist.h"
#include "intake/unreadable.h"
#include "journal/journal.h"
#include "platform/format.h"
#include "process/badpasses.h"
#include "process/knownpasses.h"
#include "process/lateticks.h"
#include "process/reports.h"

namespace {

// With one round the lists are written after each stage, as the stage's own step; with more,
// their changes wait across the rounds and each list is rewritten once, at the end of the run.
void writestagelists(Run &run) {
    if (run.settings.rounds == 1)
        writeallfileslists(run.lists);
}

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
    beginstage(run.lists);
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
    writestagelists(run);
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
            writestagelists(run);
        announcereport(run.reports, written, pass.report, pass.subject);
    }
}

// One round: the stages as one run with ROUNDS 1 has them, its packet closed at its end. True
// when a tick left its directory (filed, set aside as dupe or bad, moved to the pending
// directory); ticks that were only found, or left for the next run, take no round.
bool runround(Run &run) {
    int taken = run.tally.taken();
    // What waits and what is left is counted anew each round: it is the same ticks again.
    run.tally.waiting = 0;
    run.tally.left = 0;
    pendingstage(run);
    stopifasked(run.console);
    fileidstep(run);
    stopifasked(run.console);
    run.reports.totalsizeknown = 0;
    run.reports.totalsizeunknown = 0;
    inboundstage(run);
    stopifasked(run.console);
    closepacket(run.announcer);
    return run.tally.taken() > taken;
}

// The stored messages of the rounds so far are named and the journal's waiting marks written.
// Each settling syncs every directory that the rounds changed, so a burst settles every
// SETTLE_TICKS ticks (and at the end of the run), not every round.
void settle(Run &run) {
    publishmessages(run.announcer);
    journalsettle(run.journal);
}

constexpr int SETTLE_TICKS = 1000;

} // namespace

void runstages(Run &run) {
    std::int64_t rounds = run.settings.rounds;
    int settled = run.tally.taken();
    for (std::int64_t round = 1; runround(run) && round != rounds; ++round) {
        if (run.tally.taken() - settled >= SETTLE_TICKS) {
            settle(run);
            settled = run.tally.taken();
        }
        stopifasked(run.console);
    }
    if (rounds != 1)
        writeallfileslists(run.lists);
    settle(run);
}
