#pragma once
// Removal of the hidden temporary files that an earlier run stopped by force left behind.
#include "driver/run.h"

// Removes them in every directory where the program writes temporary files: the inbound,
// message base, pending, tick, bad and dupe directories, the current directory, and each area
// directory and all-files list directory of the file-area list. Shows each file removed.
// A file that a running Garvelin is still writing (in another working directory) is kept.
void removeunfinishedfiles(Run &run);
