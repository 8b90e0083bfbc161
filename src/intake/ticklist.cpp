#include "intake/ticklist.h"

#include <algorithm>
#include <cstring>

#include "intake/arrivedname.h"
#include "intake/descriptionlines.h"
#include "intake/ticklines.h"
#include "platform/dosfs.h"
#include "platform/dosname.h"
#include "platform/dostext.h"
#include "platform/format.h"

namespace {

// Keeps the first value of a kind of line, cut to its room.
void keepfirst(std::optional<std::string> &kept, const std::optional<std::string> &value,
               std::size_t room = TICKCHECK_ROOM) {
    if (value && !kept)
        kept = value->substr(0, room);
}

void readchecks(TickChecks &checks, const std::string &line) {
    keepfirst(checks.from, tickvalue(line, "From "));
    keepfirst(checks.pw, tickvalue(line, "Pw "));
    keepfirst(checks.crc, tickvalue(line, "Crc "));
    keepfirst(checks.size, tickvalue(line, "Size "));
    // A file name: a long one is kept whole, or cut to be too long to use.
    keepfirst(checks.replaces, tickvalue(line, "Replaces "), LONGNAME_ROOM + 1);
}

// Keeps the first long name of a kind of line as written, cut where it is too long to be usable.
void keepname(std::string &kept, const std::optional<std::string> &value) {
    if (value && kept.empty())
        kept = value->substr(0, LONGNAME_ROOM + 1);
}

} // namespace

Tick readtick(Disk &disk, const std::string &path, bool longdescription) {
    Tick tick;
    TextReader tic;
    if (Result<void> opened = tic.open(disk, path); !opened) {
        tick.opened = false;
        tick.readerror = opened.failure().reason;
        return tick;
    }
    std::string line;
    std::vector<std::string> ldesclines;
    while (tic.getline(line, TICKLINE_ROOM)) {
        if (auto value = tickvalue(line, "Area "))
            addname(tick.areaname, *value, AREANAME_ROOM);
        if (auto value = tickvalue(line, "File "))
            addname(tick.filename, *value, LONGNAME_ROOM + 1);
        readchecks(tick.checks, line);
        keepname(tick.lfile, tickvalue(line, "Lfile "));
        keepname(tick.fullname, tickvalue(line, "Fullname "));
        if (auto value = tickvalue(line, "Desc "))
            addwords(tick.description, *value, TICKDESCRIPTION_ROOM);
        if (auto value = tickvalue(line, "Origin "))
            addtext(tick.origin, *value, TICKORIGIN_ROOM);
        if (auto value = tickvalue(line, "Ldesc "); value && longdescription)
            ldesclines.push_back(*value);
    }
    // Each Ldesc line is a line of the description; Ldesc lines without text leave the Desc.
    if (std::string ldesc = linesdescription(ldesclines, TICKDESCRIPTION_ROOM); !ldesc.empty())
        tick.description = ldesc;
    // A read error is no end of the text: the values may be incomplete.
    tick.readfailed = tic.failed();
    if (tick.readfailed)
        tick.readerror = tic.failure().reason;
    tic.close();
    if (tick.description.empty())
        tick.description = NO_DESCRIPTION;
    return tick;
}

int checkinbound(Intake &intake) {
    std::vector<std::string> found =
        dosfindfiles(intake.disk, format("%s*.TIC", intake.workdir().c_str()),
                     intake.settings.on(LONGNAMES), MAX_TICKS_PER_SCAN);
    if (found.empty())
        return 1;
    intake.ticks.clear();
    for (const std::string &name : found) {
        Tick tick;
        tick.tickfilename = name;
        intake.ticks.push_back(std::move(tick));
    }
    return 0;
}

int sort_function(const std::string &a, const std::string &b) {
    std::size_t n = std::min(a.size(), b.size());
    int order = std::memcmp(a.data(), b.data(), n);
    if (order != 0)
        return order;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void readtickfile(Intake &intake) {
    // Each sort entry travels with its tick, so the values read stay with it. The names of a tick
    // hold no blanks and fit their columns, except a long file name, which a sort entry cannot
    // give back: the tick keeps its names.
    std::vector<std::pair<std::string, Tick>> sorted;
    for (const Tick &listed : intake.ticks) {
        Tick tick = readtick(intake.disk,
                             format("%s%s", intake.workdir().c_str(), listed.tickfilename.c_str()),
                             intake.settings.on(LDESC));
        tick.tickfilename = listed.tickfilename;
        takearrivedname(intake, tick);
        sorted.emplace_back(format("%-15s%-12s%-12s", tick.areaname.c_str(), tick.filename.c_str(),
                                   tick.tickfilename.c_str()),
                            std::move(tick));
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const auto &a, const auto &b) { return sort_function(a.first, b.first) < 0; });
    intake.ticks.clear();
    for (auto &[entry, tick] : sorted)
        intake.ticks.push_back(std::move(tick));
}

int readtickvalues(Activity &activity, const Tick &tick, const std::string &status,
                   const std::string &tickname) {
    if (!tick.opened) {
        printfailure(activity,
                     format("Could not open Tick file : %s for reading", tickname.c_str()),
                     Failure{tick.readerror});
        return 1;
    }
    if (tick.readfailed)
        printfailure(activity, format("Cannot read tick file %s completely", tickname.c_str()),
                     Failure{tick.readerror});
    printtick(activity,
              {status, tick.tickfilename, tick.areaname, tick.filename, tick.description});
    return 0;
}
