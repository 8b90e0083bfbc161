#pragma once
// Everything one tick file says, read once.
#include <cstdint>
#include <optional>
#include <string>

constexpr std::size_t TICKFILENAME_ROOM = 12;
constexpr std::size_t FILENAME_ROOM = 12;
// Room of a long file name; a longer name cannot be used.
constexpr std::size_t LONGNAME_ROOM = 255;
constexpr std::size_t AREANAME_ROOM = 15;
constexpr std::size_t TICKORIGIN_ROOM = 19;
constexpr std::size_t TICKDESCRIPTION_ROOM = 1023;
// Room of a value that the checks of arriving ticks read: one more than any setting holds, so a
// longer value never equals a setting.
constexpr std::size_t TICKCHECK_ROOM = 80;

inline constexpr const char *NO_DESCRIPTION = "No Description available.";

// The lines of a tick file that the checks of arriving ticks read, the first line of each kind,
// without its line end and cut to TICKCHECK_ROOM; none when the tick has no such line.
struct TickChecks {
    std::optional<std::string> from, pw, crc, size, replaces;
};

// Why the name a tick's "File " line asks for cannot be used.
enum class NameFault {
    none,     // usable (or empty: the tick names no file)
    not83,    // not a DOS 8.3 name
    control,  // holds a control byte: never usable
    unusable, // with long names: no usable long name (a path, a wild card, "..", too long, ...)
};

struct Tick {
    std::string tickfilename;
    std::string filename; // as the tick asks for it; control bytes replaced when it has a fault
    std::string areaname;
    // The "Lfile " and "Fullname " lines, the first of each, as written (cut to LONGNAME_ROOM + 1).
    std::string lfile, fullname;
    bool processed = false; // handled (or left for the next run) by a pass of this stage
    NameFault namefault = NameFault::none;
    TickChecks checks{};
    bool opened = true;      // false: the tick file could not be opened, nothing was read
    bool readfailed = false; // a read error stopped the reading: the values may be incomplete
    std::string readerror;   // the system's reason when it could not be opened or read
    std::string origin;
    std::string description; // NO_DESCRIPTION when it has none (and was opened)
};
