#pragma once
// Finishing what an interrupted run left in the journal, before this run's own work.
#include "driver/run.h"

// Removes the report files that an interrupted run left behind. For each record the journal
// holds, in the order of the interrupted run: settles a file move that was under way, writes the
// missing all-files list entry, moves the tick file; then announces the entries not yet
// announced, in reports of their kinds (dupe, bad, unknown, known) written before this run's
// own.
void finishrecords(Run &run);
