#pragma once
#include "driver/run.h"

// The rounds of a run (ROUNDS), each the pending stage, the FILE_ID step and the inbound stage;
// then, with more than one round, the all-files lists.
void runstages(Run &run);
