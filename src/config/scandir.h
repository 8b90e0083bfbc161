#pragma once
#include <string>

#include "console/activity.h"
#include "platform/disk.h"

// Makes sure that every directory named in the path exists, creating what is missing. Only
// components followed by a backslash count, so a file path yields its directory chain.
void scandir(Disk &disk, Activity &activity, const std::string &dirname);
