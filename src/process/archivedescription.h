#pragma once
// DIZ: the description that an arrived archive carries, for a tick without one.
#include <string>

#include "config/settings.h"
#include "intake/tick.h"
#include "platform/disk.h"

// The description of the entry of the tick's file, which lies at `filepath` (where it has been
// moved to): the tick's own, or with DIZ on and none in the tick, the lines of the FILE_ID.DIZ
// in the archive, when it has one that holds text.
std::string filedescription(const Settings &settings, Disk &disk, const Tick &tick,
                            const std::string &filepath);
