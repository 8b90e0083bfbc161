/*
 * Defines runstages with an empty body, which leaves the Run unchanged.
 */
#include "run/stages.h"

#include "run/run.h"

void runstages(Run &) {}
