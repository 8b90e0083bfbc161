#pragma once
// The all-files lists: one section per area, in area order, one entry per file, and the total.
// The changes of a stage wait until its end, when each list that they touch is rewritten once,
// in one pass that applies them in order.
#include <string>
#include <vector>

#include "config/arealookup.h"
#include "filelist/filelists.h"
#include "journal/journalstate.h"

// A new stage: what was found of the lists is looked at again once.
void beginstage(FileLists &lists);

// Enters the file `filename` of area `areaname` in the area's all-files list: shows what the
// update does (also when the file is listed already, or when the list cannot be written) and
// queues the entry for the list's pass.
void addtoallfileslist(FileLists &lists, const std::string &areaname, const std::string &filename,
                       const Area &area, const EntryValues &values);

// Removes the entry of `filename` (with its continuation lines) from the section of the area in
// its list, and its size from the total, in the list's next pass. A list that does not list the
// file stays as it is.
void removefromallfileslist(FileLists &lists, const std::string &areaname, const Area &area,
                            const std::string &filename);

// The names of the files that the section of area `areaname` in its list lists, in order, as
// the list's pass will find it (after the changes queued for it). None when the list cannot be
// read.
std::vector<std::string> listedfiles(FileLists &lists, const std::string &areaname,
                                     const Area &area);

// Writes every list that has changes queued: one pass and one rename per list, the renames of
// up to 64 lists together after one journal sync. A list that cannot be written is shown once
// and keeps its changes queued (and pending in the journal).
void writeallfileslists(FileLists &lists);

// Appends the box of the area (header line, description line, bottom border). The caller
// writes the top border before it.
void writeheadertofile(std::string &destination, const std::string &areaname, const Area &area);
