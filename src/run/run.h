#pragma once
// Everything one run holds, gathered in one object that the functions receive by reference.
#include "config/settings.h"
#include "console/console.h"
#include "console/safepoint.h"
#include "platform/clock.h"
#include "platform/dirlock.h"
#include "platform/disk.h"
#include "platform/terminal.h"
#include "run/announcestate.h"
#include "run/areastate.h"
#include "run/fileliststate.h"
#include "run/intakestate.h"
#include "run/journalstate.h"
#include "run/processstate.h"

struct Run {
    Run(Clock &c, Terminal &t) : clock(c), terminal(t), console(c, t) {
        console.logging = [this] { return on(LOG); };
        console.pausing = [this] { return on(PAUSE); };
    }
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
    Disk disk;                  // the directories this run has read

    const std::string &setting(int slot) const { return settings[slot]; }
    bool on(int slot, char letter = 'Y') const { return switchon(settings[slot], letter); }
};

inline void printactivity(Run &run, std::string_view toscreen) {
    run.console.print(toscreen);
}
inline void stopifasked(Run &run) {
    stopifasked(run.console);
}
