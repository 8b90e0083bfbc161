#pragma once
// The tick list and the values of the tick read last.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dostext.h"

constexpr int TICK_RECORDS = 150;
constexpr int MAX_TICKS_PER_SCAN = 149;
constexpr std::size_t TICKFILENAME_ROOM = 12;
constexpr std::size_t FILENAME_ROOM = 12;
constexpr std::size_t AREANAME_ROOM = 15;
constexpr std::size_t TICKORIGIN_ROOM = 19;
constexpr std::size_t TICKDESCRIPTION_ROOM = 1023;
constexpr std::size_t STATUS_ROOM = 29;
// Room of a value that the checks of arriving ticks read: one more than any setting holds, so a
// longer value never equals a setting.
constexpr std::size_t TICKCHECK_ROOM = 80;

// The lines of a tick file that the checks of arriving ticks read, the first line of each kind,
// without its line end and cut to TICKCHECK_ROOM; none when the tick has no such line.
struct TickChecks {
    std::optional<std::string> From, Pw, Crc, Size, Replaces;
};

struct TICK {
    std::string tickfilename;
    std::string filename;
    std::string areaname;
    std::int16_t processed = 0;
    bool not83 = false; // the "File " line names something that is not a DOS 8.3 name
    TickChecks checks{};
};

struct Intake {
    std::array<TICK, TICK_RECORDS> tick;
    int NUMBEROFTICKS = 0;
    int NUMBEROFID = 0;
    long NEXTGRVL = 1; // the search for a free GRVL name starts here (every lower one is taken)
    // The GRVL numbers that the other directories held when the conversion began, ascending;
    // none before the first search of a conversion.
    std::optional<std::vector<long>> takengrvl;
    int INBOUNDDIR = 12; // settings slot of the directory being processed
    std::string TICKORIGIN;
    std::string TICKDESCRIPTION;
    std::string STATUS;
    FileWriter idtic;      // the GRVL tick file being written from a FILE_ID listing, unnamed
    std::string IDTICNAME; // the GRVL name it is given when complete
    std::vector<std::string> OWNTICKS; // paths of the GRVL tick files written in this run
};
