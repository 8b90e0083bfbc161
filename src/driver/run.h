#pragma once
// The rooms of one invocation, each wired to the rooms it works with.
#include <memory>

#include "announce/announcer.h"
#include "config/arealookup.h"
#include "config/settings.h"
#include "console/console.h"
#include "filelist/filelists.h"
#include "intake/intake.h"
#include "journal/journalstate.h"
#include "platform/clock.h"
#include "platform/dirlock.h"
#include "platform/disk.h"
#include "platform/overlaydisk.h"
#include "platform/terminal.h"
#include "process/reports.h"
#include "process/stage.h"
#include "process/tally.h"

struct Run {
    // A dry run keeps its changes in memory and leaves the disk as it was.
    Run(Clock &c, Terminal &t, bool dry = false)
        : clock(c), terminal(t), console(c, t), dryrun(dry),
          keptdisk(dry ? std::make_unique<OverlayDisk>() : std::make_unique<Disk>()) {
        console.logging = [this] { return settings.on(LOG); };
        console.pausing = [this] { return settings.on(PAUSE); };
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    Clock &clock;
    Terminal &terminal;
    Console console;
    Settings settings;
    bool dryrun;
    std::unique_ptr<Disk> keptdisk;
    Disk &disk = *keptdisk;     // the directories this run has read
    DirectoryLocks directories; // kept out of by runs of other working directories
    Journal journal{disk, console};
    AreaList areas{settings, disk};
    Intake intake{settings, disk, console, journal};
    FileLists lists{disk, console, journal, directories};
    Announcer announcer{settings, disk, clock, console, journal};
    Reports reports{settings, disk, console, journal, announcer};
    Tally tally;

    Stage stage() {
        return Stage{settings, disk, clock, console, journal, intake, areas, lists, reports, tally};
    }
    const std::string &setting(int slot) const { return settings[slot]; }
    bool on(int slot, char letter = 'Y') const { return settings.on(slot, letter); }
};
