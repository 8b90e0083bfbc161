#pragma once
// The checks of arriving ticks that the bad pass makes besides its own: the sender's password
// (TICPASSWORD), the file's size and CRC (CHECKCRC) and the grace period for a file that has
// not arrived yet (HOLDMISSING).
#include <string>

#include "config/settings.h"
#include "intake/tick.h"
#include "platform/clock.h"
#include "platform/disk.h"

// The reason a tick fails the sender check, or none. With at least one TICPASSWORD configured,
// its From line must name an address that has one and its Pw line must equal that password,
// ignoring case.
const char *senderfault(const Settings &settings, const Tick &tick);

// The reason the file at `path` differs from what the tick's Size and Crc lines say (those
// that it has), or none. A value that is no number of its kind matches no file.
const char *contentfault(Disk &disk, const Tick &tick, const std::string &path);

// True while the tick file at `tickpath` is younger, by its date, than HOLDMISSING hours.
bool waitsforfile(const Settings &settings, Clock &clock, Disk &disk, const std::string &tickpath);
