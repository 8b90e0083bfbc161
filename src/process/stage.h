#pragma once
// What the passes over the ticks of one directory work with.
#include "config/arealookup.h"
#include "config/settings.h"
#include "console/activity.h"
#include "filelist/filelists.h"
#include "intake/intake.h"
#include "journal/journalstate.h"
#include "platform/clock.h"
#include "platform/disk.h"
#include "process/reports.h"
#include "process/tally.h"

struct Stage {
    const Settings &settings;
    Disk &disk;
    Clock &clock;
    Activity &activity;
    Journal &journal;
    Intake &intake; // the ticks of the directory, and which directory
    AreaList &areas;
    FileLists &lists;
    Reports &reports;
    Tally &tally;

    bool inbound() const { return intake.directory == INBOUND; }
    const std::string &workdir() const { return intake.workdir(); }
};
