#pragma once
#include "console/activity.h"

// A safe point, where the run may stop without leaving a step half done: when SIGINT, SIGTERM or
// SIGHUP has asked it to, shows and logs which, and ends the run with exit code 128 + the
// signal's number.
void stopifasked(Activity &activity);
