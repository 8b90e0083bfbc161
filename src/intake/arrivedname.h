#pragma once
// The name of the file that a tick describes, as the run takes it.
#include "intake/intake.h"

// Gives the tick its file's name and why that name cannot be used. With LONGNAMES: its "Lfile "
// line, else its "Fullname " line, when a usable file of that name is in the directory being
// processed; else its "File " line. A name that cannot be used is kept to be shown, control
// bytes replaced.
void takearrivedname(Intake &intake, Tick &tick);
