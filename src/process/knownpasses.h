#pragma once
// The passes over ticks of listed and of unlisted areas.
#include "process/stage.h"

// Files of listed areas go to their area directories and all-files lists; tick files go to
// TICKDEST or are deleted. In the inbound stage the known report is written: 0 when it was
// written and closed, else 1. Always 1 in the pending stage, which writes no report.
int processknown(Stage &stage);
// Files and tick files of unlisted areas go to the pending directory and into the unknown
// report: 0 when it was written and closed, else 1. Inbound stage only.
int processunknown(Stage &stage);
