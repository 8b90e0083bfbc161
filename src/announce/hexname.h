#pragma once
// Packet names of eight lowercase hex digits, the names that tossers such as crashmail take.
#include <cstdint>
#include <string>

#include "platform/disk.h"
#include "platform/result.h"

// "%08x.pkt" behind the directory text.
std::string hexpacketname(const std::string &directory, std::uint32_t n);

enum class Naming { named, nonefree };
// Renames the complete file `temporary` to the hex name of `number` in `directory`, never
// replacing a file: while a name is taken the number counts up (wrapping round after ffffffff);
// `number` is left at the name taken. The reason when a rename failed otherwise.
Result<Naming> renametohexname(Disk &disk, const std::string &temporary,
                               const std::string &directory, std::uint32_t &number);
Result<Naming> renametohexname(const std::string &temporary, const std::string &directory,
                               std::uint32_t &number);
