#pragma once
// The numbers of message and packet names: above the highest one for stored messages, the
// lowest free one for "GV" packets.
#include <string>

#include "platform/disk.h"
#include "platform/result.h"

constexpr long FIRST_MESSAGE_NUMBER = 2;         // 1.msg is the mail processor's high-water mark
constexpr long LAST_MESSAGE_NUMBER = 99'999'997; // "%ld.msg"
constexpr long PACKET_NUMBER_LIMIT = 999'999;    // "GV%ld.pkt": 999,997 is the last usable

// The names `before` + n + `after` for n = 1, 2, ... ("C:\Mail\" + n + ".msg").
struct NumberedName {
    std::string before, after;
    std::string operator()(long n) const { return before + std::to_string(n) + after; }
};

// Each looks at the directory through the run's Disk.

// Looks at name(from), name(from + 1), ... for one that the directory search does not find.
// After each look the number goes up by one; once it reaches `limit` the search has failed
// (even when the name just looked at was free) and 0 is returned.
long freenumber(Disk &disk, const NumberedName &name, long from, long limit);
inline long freenumber(const NumberedName &name, long from, long limit) {
    Disk disk;
    return freenumber(disk, name, from, limit);
}

// Renames the complete file `temporary` to name(n), trying n = `from` (a number found free
// earlier) first, never replacing a file: a name taken meanwhile gives way to the next free
// one. Returns the number, 0 when the numbers ran out, the reason when the rename failed
// otherwise.
Result<long> renametofree(Disk &disk, const std::string &temporary, const NumberedName &name,
                          long limit, long from = 1);

// One more than the highest number n for which the directory search finds name(n), and at
// least `first`: numbers freed below the highest are not used again. 0 when it passes `last`.
long numberabovehighest(Disk &disk, const NumberedName &name, long first, long last);

// Renames the complete file `temporary` to name(from), `from` being above every number that
// numberabovehighest saw (so no spelling of these names was there), never replacing a file: a
// name taken meanwhile gives way to the next number up. Returns the number, 0 when it would pass
// `last`, the reason when the rename failed otherwise.
Result<long> renameupwards(Disk &disk, const std::string &temporary, const NumberedName &name,
                           long from, long last);
