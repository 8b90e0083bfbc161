#pragma once
// Lookup of a file area in the file-area list.
#include <string>

struct Run;

// 1 when the area is found on a well-formed line (FILEDEST, FILEECHODESC, ALLFILES set), 0 when
// it is not listed or its line is faulty. Ends the run when the list cannot be opened.
int seekarea(Run &run, const std::string &AREANAME);
