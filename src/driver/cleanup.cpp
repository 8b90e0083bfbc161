#include "driver/cleanup.h"

#include "announce/announce.h"
#include "console/console.h"
#include "driver/run.h"
#include "journal/journal.h"

void cleanup(Run &run) {
    closepacket(run.announcer);
    // After the packet is named, which announces its records.
    closejournal(run.journal);
    run.reports.knownstream.close();
    run.reports.unknownstream.close();
    run.reports.dupestream.close();
    run.reports.badstream.close();
    run.intake.idtic.close();
    run.console.logstream.close();
    restoreconsole(run.console);
}
