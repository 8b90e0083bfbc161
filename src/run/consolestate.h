#pragma once
// The virtual screen, the console as the run found it, and the log.
#include "platform/dostext.h"
#include "run/screen.h"

// The console as found at the start of the run, given back by the clean-up.
struct SavedConsole {
    Window window;
    int attribute = 0x07;
};

struct Console {
    Screen screen;
    SavedConsole ti;
    FileWriter logstream; // open from openlogfile to the end of the run, or not open
};
