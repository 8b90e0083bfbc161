#pragma once
// The tick list and the values of the tick read last.
#include <array>
#include <cstdint>
#include <string>

#include "platform/dostext.h"

constexpr int TICK_RECORDS = 150;
constexpr int MAX_TICKS_PER_SCAN = 149;
constexpr std::size_t TICKFILENAME_ROOM = 12;
constexpr std::size_t FILENAME_ROOM = 12;
constexpr std::size_t AREANAME_ROOM = 15;
constexpr std::size_t TICKORIGIN_ROOM = 19;
constexpr std::size_t TICKDESCRIPTION_ROOM = 1023;
constexpr std::size_t STATUS_ROOM = 29;

struct TICK {
    std::string tickfilename;
    std::string filename;
    std::string areaname;
    std::int16_t processed = 0;
};

struct Intake {
    std::array<TICK, TICK_RECORDS> tick;
    int NUMBEROFTICKS = 0;
    int NUMBEROFID = 0;
    long NEXTGRVL = 1;   // the search for a free GRVL name starts here (every lower one is taken)
    int INBOUNDDIR = 12; // settings slot of the directory being processed
    std::string TICKORIGIN;
    std::string TICKDESCRIPTION;
    std::string STATUS;
    FileWriter idtic;      // the GRVL tick file being written from a FILE_ID listing, unnamed
    std::string IDTICNAME; // the GRVL name it is given when complete
};
