#pragma once
// The all-files lists: one section per area, in area order, one entry per file, and the total.
// The changes of a stage wait until its end, when each list that they touch is rewritten once,
// in one pass that applies them in order.
#include <string>

struct Run;

// Enters the file of tick x in the all-files list ALLFILES of its area: shows what the update
// does for the tick (also when its file is listed already, or when the list cannot be written)
// and queues the entry for the list's pass.
void addtoallfileslist(Run &run, int x);

// Removes the entry of `filename` (with its continuation lines) from the section of the area of
// tick x in the list ALLFILES, and its size from the total, in the list's next pass. A list that
// does not list the file stays as it is.
void removefromallfileslist(Run &run, int x, const std::string &filename);

// Writes every list that has changes queued: one pass and one rename per list. A list that
// cannot be written is shown once and keeps its changes queued (and pending in the journal).
void writeallfileslists(Run &run);

// Appends the box of the area of tick z (header line, description line, bottom border) with the
// current FILEDEST and FILEECHODESC. The caller writes the top border before it.
void writeheadertofile(Run &run, std::string &destination, int z);
