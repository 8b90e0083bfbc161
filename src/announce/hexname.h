#pragma once
// Packet names of eight lowercase hex digits, the names that tossers such as crashmail take.
#include <cstdint>
#include <string>

#include "platform/disk.h"

// "%08x.pkt" behind the directory text.
std::string hexpacketname(const std::string &directory, std::uint32_t n);

enum class Naming { named, nonefree, failed };
// Renames the complete file `temporary` to the hex name of `number` in `directory`, never
// replacing a file: while a name is taken the number counts up (wrapping round after ffffffff);
// `number` is left at the name taken.
Naming renametohexname(Disk &disk, const std::string &temporary, const std::string &directory,
                       std::uint32_t &number);
Naming renametohexname(const std::string &temporary, const std::string &directory,
                       std::uint32_t &number);
