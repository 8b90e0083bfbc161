#pragma once
// REPLACES: a new file of an area takes the place of the older files that its tick names.
#include <string>
#include <vector>

#include "config/arealookup.h"
#include "console/activity.h"
#include "filelist/filelists.h"
#include "intake/tick.h"
#include "platform/disk.h"

// Deletes the older files that the tick's "Replaces " line names, a file name or a DOS pattern
// ("NODEDIFF.*"), from the area's directory and removes their entries from the lists (in the
// lists' next pass, with the new file's entry). Only files that the area's section of its list
// lists are taken, never the tick's own file, and only once the new file is in place; each is
// shown, and a pattern that matches none is said. With `longnames` (LONGNAMES) the line may name
// long names, and a pattern matches them too. Gives the names of the files replaced.
std::vector<std::string> replaceolderfiles(FileLists &lists, AreaList &areas, const Tick &tick,
                                           const Area &area, bool longnames);

// Takes the entry of the older file `name` out of the list of area `areaname` and out of the
// list of every other area that files into the same directory: the file is gone from there.
void removereplacedentries(FileLists &lists, AreaList &areas, const std::string &areaname,
                           const Area &area, const std::string &name);
