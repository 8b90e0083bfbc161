/*
 * Finds a free name for a finished packet by starting at a number made from the clock and trying
 * successive numbers until a rename succeeds.
 */
#include "announce/hexname.h"

#include "platform/dosfs.h"
#include "platform/format.h"

namespace {

// Days from 1 January 1970 to the given date of the proleptic Gregorian calendar.
std::int64_t daysfromcivil(std::int64_t year, int month, int day) {
    // The year is counted from March, so a leap day falls at its end and January and February
    // belong to the year before.
    year -= month <= 2;
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t yearofera = year - era * 400;
    std::int64_t dayofyear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t dayofera = yearofera * 365 + yearofera / 4 - yearofera / 100 + dayofyear;
    // For 1 January 1970 the era is 4 and dayofera 135080, so 584388 + 135080 - 719468 gives 0.
    return era * 146097 + dayofera - 719468;
}

} // namespace

std::string hexpacketname(const std::string &directory, std::uint32_t n) {
    return directory + format("%08x.pkt", static_cast<unsigned>(n));
}

std::uint32_t hexnamestart(const DateTime &t) {
    std::int64_t seconds =
        daysfromcivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    return static_cast<std::uint32_t>(seconds);
}

Naming renametohexname(const std::string &temporary, const std::string &directory,
                       std::uint32_t start) {
    Disk disk;
    return renametohexname(disk, temporary, directory, start);
}

Naming renametohexname(Disk &disk, const std::string &temporary, const std::string &directory,
                       std::uint32_t start) {
    std::uint32_t n = start;
    do {
        std::string name = hexpacketname(directory, n);
        if (dosrenamenoreplace(disk, temporary, name))
            return Naming::named;
        // The rename failed although the name is free, so the cause lies elsewhere and another
        // number would not help.
        if (!dosexists(disk, name))
            return Naming::failed;
    } while (++n != start);
    return Naming::nonefree;
}
