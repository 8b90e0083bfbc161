#pragma once
// The all-files lists: one section per area, in area order, one entry per file, and the total.
#include <string>

#include "platform/dostext.h"

struct Run;

// Enters the file of tick x in the all-files list ALLFILES of its area.
void addtoallfileslist(Run &run, int x);

// Removes the entry of `filename` (with its continuation lines) from the section of the area of
// tick x in the list ALLFILES, and its size from the total. A list that does not list the file
// stays as it is.
void removefromallfileslist(Run &run, int x, const std::string &filename);

// Writes the box of the area of tick z (header line, description line, bottom border) with the
// current FILEDEST and FILEECHODESC. The caller writes the top border before it.
void writeheadertofile(Run &run, FileWriter &destination, int z);
