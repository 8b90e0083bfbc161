#pragma once
// Tick files that exist but cannot be read.
#include "intake/intake.h"

// Takes the ticks whose files could not be opened or read completely out of the tick list: each
// tick file stays where it is for the next run, and a message names it with the system's reason.
// A tick read in part is never taken for a tick without area or file.
void leaveunreadableticks(Intake &intake);
