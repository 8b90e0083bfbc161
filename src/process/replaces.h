#pragma once
// REPLACES: a new file of an area takes the place of the older file that its tick names.
#include <string>

#include "config/arealookup.h"
#include "console/activity.h"
#include "filelist/filelists.h"
#include "intake/tick.h"
#include "platform/disk.h"

// Deletes the older file that the tick's "Replaces " line names from the area's directory and
// removes its entry from the all-files list (in the list's next pass, with the new file's
// entry). Only a valid 8.3 name other than the tick's own file, present in that directory, is
// taken, and only once the new file is in place. Gives the name of the file replaced, or ""
// when none was.
std::string replaceolderfile(FileLists &lists, const Tick &tick, const Area &area);
