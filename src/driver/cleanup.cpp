/*
 * Ends a run in a fixed order: messages are published before the packet closes, the journal closes
 * next, and the console is given back last.
 */
#include "driver/cleanup.h"

#include "announce/announce.h"
#include "console/console.h"
#include "driver/run.h"
#include "journal/journal.h"
#include "platform/format.h"

void cleanup(Run &run) {
    publishmessages(run.announcer);
    closepacket(run.announcer);
    // After the packet is named, which announces its records.
    closejournal(run.journal);
    const Tally &t = run.tally;
    // Written while the log stream is still open; a note does not appear in the Activity box.
    run.console.note(format("Files filed: %d, dupes: %d, bad: %d, waiting: %d, left for the "
                            "next run: %d.",
                            t.filed, t.dupes, t.bad, t.waiting, t.left),
                     Severity::info);
    run.reports.knownstream.close();
    run.reports.unknownstream.close();
    run.reports.dupestream.close();
    run.reports.badstream.close();
    run.intake.idtic.close();
    run.console.logstream.close();
    restoreconsole(run.console);
}
