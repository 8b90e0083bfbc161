#include "intake/ticklist.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "intake/ticklines.h"
#include "platform/dosfs.h"
#include "platform/dosname.h"
#include "platform/dostext.h"
#include "platform/format.h"
#include "run/run.h"

namespace {

// Columns of a sort entry: area name, file name, tick file name, each filled up with blanks.
constexpr std::size_t AREA_COLUMNS = 15;
constexpr std::size_t FILE_COLUMNS = 12;
constexpr std::size_t TICK_COLUMNS = 12;

std::string withoutblanks(const std::string &columns) {
    std::string name;
    for (char c : columns)
        if (c != ' ')
            name += c;
    return name;
}

// Keeps the first value of a kind of line, cut to its room.
void keepfirst(std::optional<std::string> &kept, const std::optional<std::string> &value) {
    if (value && !kept)
        kept = value->substr(0, TICKCHECK_ROOM);
}

void readchecks(TickChecks &checks, const std::string &line) {
    keepfirst(checks.From, tickvalue(line, "From "));
    keepfirst(checks.Pw, tickvalue(line, "Pw "));
    keepfirst(checks.Crc, tickvalue(line, "Crc "));
    keepfirst(checks.Size, tickvalue(line, "Size "));
    keepfirst(checks.Replaces, tickvalue(line, "Replaces "));
}

// Reads the "Area " and "File " lines of one tick file into its record, and the lines that the
// checks of arriving ticks read. A tick file that cannot be opened leaves both names empty.
void readnames(Run &run, TICK &record) {
    record.not83 = false;
    record.checks = TickChecks{};
    TextReader tic;
    if (!tic.open(format("%s%s", run.setting(run.intake.INBOUNDDIR).c_str(),
                         record.tickfilename.c_str())))
        return;
    std::string line;
    while (tic.getline(line, TICKLINE_ROOM)) {
        if (auto value = tickvalue(line, "Area "))
            addname(record.areaname, *value, AREANAME_ROOM);
        if (auto value = tickvalue(line, "File "))
            addname(record.filename, *value, FILENAME_ROOM + 1);
        readchecks(record.checks, line);
    }
    tic.close();
    record.not83 = !record.filename.empty() && !valid83(record.filename);
    if (!usablefilename(record.filename))
        record.filename.clear();
}

} // namespace

int checkinbound(Run &run) {
    std::vector<std::string> found =
        dosfindfiles(run.disk, format("%s*.TIC", run.setting(run.intake.INBOUNDDIR).c_str()));
    if (found.empty())
        return 1;
    int taken = 0;
    for (const std::string &name : found) {
        if (taken == MAX_TICKS_PER_SCAN)
            break;
        run.intake.tick[taken++].tickfilename = name;
    }
    run.intake.NUMBEROFTICKS = taken;
    return 0;
}

int sort_function(const std::string &a, const std::string &b) {
    std::size_t n = std::min(a.size(), b.size());
    int order = std::memcmp(a.data(), b.data(), n);
    if (order != 0)
        return order;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void readtickfile(Run &run) {
    Intake &intake = run.intake;
    // Each sort entry travels with its record, so the values read for the checks stay with it.
    std::vector<std::pair<std::string, TICK>> sorted;
    for (TICK &record : intake.tick) {
        record.areaname.clear();
        record.filename.clear();
    }
    for (int i = 0; i < intake.NUMBEROFTICKS; ++i) {
        TICK &record = intake.tick[i];
        readnames(run, record);
        sorted.emplace_back(format("%-15s%-12s%-12s", record.areaname.c_str(),
                                   record.filename.c_str(), record.tickfilename.c_str()),
                            std::move(record));
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const auto &a, const auto &b) { return sort_function(a.first, b.first) < 0; });
    for (int i = 0; i < intake.NUMBEROFTICKS; ++i) {
        const std::string &entry = sorted[i].first;
        TICK &record = intake.tick[i];
        record = std::move(sorted[i].second);
        record.areaname = withoutblanks(entry.substr(0, AREA_COLUMNS));
        record.filename = withoutblanks(entry.substr(AREA_COLUMNS, FILE_COLUMNS));
        record.tickfilename =
            withoutblanks(entry.substr(AREA_COLUMNS + FILE_COLUMNS, TICK_COLUMNS));
        record.processed = 0;
    }
}

int readtickvalues(Run &run, const std::string &tickname, int z) {
    Intake &intake = run.intake;
    intake.TICKDESCRIPTION.clear();
    intake.TICKORIGIN.clear();
    TextReader tic;
    if (!tic.open(tickname)) {
        printactivity(run,
                      format("\nCould not open Tick file : %s for reading.", tickname.c_str()));
        return 1;
    }
    std::string line;
    // With LDESC on, the "Ldesc " lines, joined with one blank, stand in for the "Desc " lines.
    bool longdescription = false;
    std::string LDESCRIPTION;
    while (tic.getline(line, TICKLINE_ROOM)) {
        if (auto value = tickvalue(line, "Desc "))
            addtext(intake.TICKDESCRIPTION, *value, TICKDESCRIPTION_ROOM);
        if (auto value = tickvalue(line, "Origin "))
            addtext(intake.TICKORIGIN, *value, TICKORIGIN_ROOM);
        if (auto value = tickvalue(line, "Ldesc "); value && run.on(LDESC)) {
            if (longdescription)
                addtext(LDESCRIPTION, " ", TICKDESCRIPTION_ROOM);
            addtext(LDESCRIPTION, *value, TICKDESCRIPTION_ROOM);
            longdescription = true;
        }
    }
    if (longdescription)
        intake.TICKDESCRIPTION = LDESCRIPTION;
    // A read error is no end of the text: the values may be incomplete, and the sysop is told.
    if (tic.failed())
        printactivity(run, format("\nCannot read tick file %s completely.", tickname.c_str()));
    tic.close();
    if (intake.TICKDESCRIPTION.empty())
        intake.TICKDESCRIPTION = "No Description available.";
    const TICK &tick = intake.tick[z];
    printtick(run.console, {intake.STATUS, tick.tickfilename, tick.areaname, tick.filename,
                            intake.TICKDESCRIPTION});
    return 0;
}
