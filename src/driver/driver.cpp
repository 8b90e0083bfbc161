#include "driver/driver.h"

#include <cerrno>
#include <cstdio>

#include "config/configfile.h"
#include "config/months.h"
#include "config/shownsettings.h"
#include "console/console.h"
#include "console/safepoint.h"
#include "driver/cleanup.h"
#include "driver/recovery.h"
#include "driver/sharedlocks.h"
#include "driver/stages.h"
#include "driver/unfinished.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/format.h"
#include "platform/runended.h"
#include "platform/runlock.h"
#include "platform/signals.h"

bool enoughfreespace(std::optional<std::uint64_t> freebytes) {
    return !freebytes || *freebytes >= MINIMUM_FREE_BYTES;
}

void showdateline(Run &run) {
    DateTime t = run.clock.now();
    printactivity(run.console,
                  format("\nDate: %02d-%s-%02d Time: %02d:%02d:%02d", t.day,
                         months[t.month - 1].name, t.year % 100, t.hour, t.minute, t.second));
}

namespace {

// Takes the lock file's mark of a clean end away before anything that a stop could leave
// unfinished, and tells whether the run before left one.
bool lastrunendedcleanly(Run &run, RunLock &lock) {
    bool ended = lock.endedcleanly();
    if (run.dryrun)
        return ended;
    if (Result<void> marked = lock.markworking(run.disk.syncing()); !marked) {
        std::string what = format("Cannot write %s", RUN_LOCK_FILE);
        printfailure(run.console, what, marked.failure());
        endrun(1, what + ": " + marked.failure().reason + ".");
    }
    return ended;
}

void runsteps(Run &run, RunLock &lock, SystemLog &systemlog) {
    saveconsole(run.console);
    setupscreen1(run.console);
    readconfigfile(run.settings, run.disk, run.console);
    if (run.on(SYSLOG))
        run.console.systemlog = &systemlog;
    // A dry run changes nothing on the disk, so it has nothing to sync.
    run.disk.setsyncing(run.on(SYNC) && !run.dryrun);
    if (run.on(LOG))
        openlogfile(run.console, run.disk, run.setting(LOGFILE), run.settings.detailedlog());
    setupscreen2(run.console, shownsettings(run.settings));
    showdateline(run);
    stopifasked(run.console);
    lockshareddirectories(run);
    bool cleanstart = lastrunendedcleanly(run, lock);
    // After the date line, so that the removals reach the log and the date line stays the
    // first text of the run there. The journal first: it tells which hidden files of an
    // interrupted run were put in place before they go. After a clean end there are none.
    openjournal(run.journal);
    for (const auto &[path, own] : run.journal.ownticks)
        run.intake.ownticks.push_back(path);
    if (!cleanstart)
        removeunfinishedfiles(run);
    finishrecords(run);
    runstages(run);
}

void say(const std::string &text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// The line of a stop with exit code 1 on standard error, for cron and systemd.
void complain(const std::string &reason) {
    std::fprintf(stderr, "garvelin: %s\n", reason.c_str());
    std::fflush(stderr);
}

// One run at a time in this directory; a second run waits for the first to end. 0 when the
// lock is held, else the exit code of a run that ends before it begins. A dry run makes no lock
// file: where there is none, no run is working.
int takerunlock(RunLock &lock, bool dryrun) {
    Result<void> opened = lock.open(!dryrun);
    if (dryrun && !opened && opened.failure().error == ENOENT)
        return 0;
    LockResult result = opened ? lock.trylock() : LockResult::failed;
    if (result == LockResult::busy) {
        say("\nAnother Garvelin run is working in this directory, waiting until it ends.");
        result = lock.lock();
    }
    switch (result) {
    case LockResult::taken:
        return 0;
    case LockResult::stopped:
        say(format("\nStopped by %s.\n", signalname(stoprequested())));
        return 128 + stoprequested();
    default:
        std::string problem = opened ? "The file system cannot lock it" : opened.failure().reason;
        std::string text =
            format("Cannot lock %s: %s. Nothing was done.", RUN_LOCK_FILE, problem.c_str());
        say("\n" + text + "\n");
        complain(text);
        return 1;
    }
}

} // namespace

int garvelin(Clock &clock, Terminal &terminal, SystemLog &systemlog, bool dryrun) {
    if (!enoughfreespace(dosfreespace())) {
        say("\nOops, clean up your disk first, not enough MB free!");
        return 0;
    }
    RunLock lock(RUN_LOCK_FILE);
    if (int ended = takerunlock(lock, dryrun); ended != 0)
        return ended;
    Run run(clock, terminal, dryrun);
    RunEnded ended{0, ""};
    try {
        runsteps(run, lock, systemlog);
    } catch (const RunEnded &stop) {
        ended = stop;
    }
    cleanup(run);
    // A run that ended without a fault and left no journal behind has nothing unfinished.
    if (ended.code == 0 && !run.dryrun && !run.journal.left)
        lock.markended();
    if (ended.code == 1)
        complain(ended.reason);
    return ended.code;
}
