/*
 * Ends a run in a fixed order: the packet and journal are finished first, then the streams close,
 * the console is given back and RunEnded is thrown, so cleanup never returns to its caller.
 */
#include "announce/announce.h"
#include "console/console.h"
#include "journal/journal.h"
#include "platform/format.h"
#include "platform/signals.h"
#include "run/run.h"

void cleanup(Run &run, int x) {
    closepacket(run);
    // After the packet is named, which announces its records.
    closejournal(run);
    run.reports.knownstream.close();
    run.reports.unknownstream.close();
    run.reports.dupestream.close();
    run.reports.badstream.close();
    run.intake.idtic.close();
    run.console.logstream.close();
    restoreconsole(run);
    throw RunEnded{x};
}

void stopifasked(Run &run) {
    int signal = stoprequested();
    if (signal == 0)
        return;
    printactivity(run, format("\nStopped by %s.", signalname(signal)));
    // SIGINT, number 2, gives exit code 130.
    cleanup(run, 128 + signal);
}
