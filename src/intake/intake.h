#pragma once
// The tick list of the directory being processed and the state of the FILE_ID conversion.
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "console/activity.h"
#include "intake/tick.h"
#include "journal/journalstate.h"
#include "platform/disk.h"
#include "platform/dostext.h"

constexpr int MAX_TICKS_PER_SCAN = 149;
constexpr std::size_t STATUS_ROOM = 29;

struct Intake {
    Intake(const Settings &s, Disk &d, Activity &a, Journal &j)
        : settings(s), disk(d), activity(a), journal(j) {}
    Intake(const Intake &) = delete;
    Intake &operator=(const Intake &) = delete;

    const Settings &settings;
    Disk &disk;
    Activity &activity;
    Journal &journal;

    int directory = INBOUND;           // settings slot of the directory being processed
    std::vector<Tick> ticks;           // of that directory, in the order of the sort
    std::string status;                // what the passes show of the tick in the Tick Info box
    std::vector<std::string> listings; // names of the FILE_ID listings found
    long nextgrvl = 1; // the search for a free GRVL name starts here (every lower one is taken)
    // The GRVL numbers that the other directories held when the conversion began, ascending;
    // none before the first search of a conversion.
    std::optional<std::vector<long>> takengrvl;
    FileWriter idtic;      // the GRVL tick file being written from a FILE_ID listing, unnamed
    std::string idticname; // the GRVL name it is given when complete
    std::vector<std::string> ownticks; // paths of the GRVL tick files the system made itself

    const std::string &workdir() const { return settings[directory]; }
};
