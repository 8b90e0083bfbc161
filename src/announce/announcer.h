#pragma once
// What the announcements of one run share: the run's mail packet, the messages waiting to be
// named and the MSGID serial given out last.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "console/activity.h"
#include "journal/journal.h"
#include "journal/journalstate.h"
#include "platform/clock.h"
#include "platform/disk.h"
#include "platform/dostext.h"

struct Announcer {
    Announcer(const Settings &s, Disk &d, Clock &c, Activity &a, Journal &j)
        : settings(s), disk(d), clock(c), activity(a), journal(j) {}
    Announcer(const Announcer &) = delete;
    Announcer &operator=(const Announcer &) = delete;

    const Settings &settings;
    Disk &disk;
    Clock &clock;
    Activity &activity;
    Journal &journal;

    FileWriter pktstream;    // hidden temporary file in the inbound directory while open
    bool serialread = false; // Garvelin.msgid has been read in this run
    std::optional<std::uint32_t> lastserial; // the MSGID serial given out last, in any run
    bool serialunsynced = false; // Garvelin.msgid was written since announcements were named
    // Messages written under hidden names, named together by publishmessages, and the number
    // above the highest message there when the first of them was written.
    std::vector<Publishing> written;
    long firstnumber = 0;
};
