#pragma once
// Packet names of eight lowercase hex digits, the names that tossers such as crashmail take.
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/disk.h"

// "%08x.pkt" behind the directory text.
std::string hexpacketname(const std::string &directory, std::uint32_t n);
// The seconds from 1 January 1970 to `t` (as the clock tells it), where the names start.
std::uint32_t hexnamestart(const DateTime &t);

enum class Naming { named, nonefree, failed };
// Renames the complete file `temporary` to the hex name of `start` in `directory`, never
// replacing a file: while a name is taken the number counts up (wrapping round after ffffffff).
Naming renametohexname(Disk &disk, const std::string &temporary, const std::string &directory,
                       std::uint32_t start);
Naming renametohexname(const std::string &temporary, const std::string &directory,
                       std::uint32_t start);
