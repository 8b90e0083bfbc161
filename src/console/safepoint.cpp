/*
 * Polls for a recorded stop signal and returns at once on 0; SIGINT, number 2, ends with 130.
 */
#include "console/safepoint.h"

#include "console/activity.h"
#include "platform/format.h"
#include "platform/runended.h"
#include "platform/signals.h"

void stopifasked(Activity &activity) {
    int signal = stoprequested();
    if (signal == 0)
        return;
    printactivity(activity, format("\nStopped by %s.", signalname(signal)));
    endrun(128 + signal);
}
