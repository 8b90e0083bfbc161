#pragma once
// Everything one run holds, gathered in one object that the functions receive by reference.
#include "announce/state.h"
#include "config/areastate.h"
#include "config/settings.h"
#include "console/console.h"
#include "filelist/state.h"
#include "intake/state.h"
#include "journal/state.h"
#include "platform/clock.h"
#include "platform/dirlock.h"
#include "platform/terminal.h"
#include "process/state.h"

struct Run {
    Run(Clock &c, Terminal &t) : clock(c), terminal(t) {}
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    Clock &clock;
    Terminal &terminal;
    Console console;
    Settings settings;
    Intake intake;
    Areas areas;
    FileValues file;
    Reports reports;
    Announce announce;
    FileList filelist;
    Journal journal;
    DirectoryLocks directories; // kept out of by runs of other working directories

    const std::string &setting(int slot) const { return settings[slot]; }
    bool on(int slot, char letter = 'Y') const { return switchon(settings[slot], letter); }
};

// How the library ends a run: cleanup throws it after closing everything; main returns `code`.
struct RunEnded {
    int code;
};

// The one way out once the screen is set up: closes the packet with its end mark, closes every
// file, gives the console back and ends the run with exit code x (by throwing RunEnded).
[[noreturn]] void cleanup(Run &run, int x);

// A safe point, where the run may stop without leaving a step half done: when SIGINT, SIGTERM or
// SIGHUP has asked it to, shows and logs which, and ends the run through cleanup with exit code
// 128 + the signal's number.
void stopifasked(Run &run);
