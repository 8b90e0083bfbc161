#pragma once
#include "driver/run.h"

// The pending stage, the FILE_ID step and the inbound stage.
void runstages(Run &run);
