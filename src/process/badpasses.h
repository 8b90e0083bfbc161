#pragma once
// The passes that take dupe and bad ticks out of the tick list before the area passes.
#include "process/stage.h"

// Every later tick naming a file that an earlier tick names (ignoring case) is a dupe: its tick
// file goes to DUPES. Inbound stage: 0 when the dupe report was written and closed, else 1.
// Always 1 in the pending stage, which writes no report.
int processdupes(Stage &stage);
// Ticks without an area or file name, or whose file is not there, go to BADTICKS. Inbound stage:
// 0 when the bad report was written and closed, else 1. Always 1 in the pending stage.
int processbadtickfiles(Stage &stage);
