/*
 * Ends the run once a stop signal is pending, so SIGINT, number 2, gives exit code 130.
 */
#include "console/safepoint.h"

#include "console/console.h"
#include "platform/format.h"
#include "platform/signals.h"
#include "run/endrun.h"

void stopifasked(Run &run) {
    int signal = stoprequested();
    if (signal == 0)
        return;
    printactivity(run, format("\nStopped by %s.", signalname(signal)));
    endrun(128 + signal);
}
