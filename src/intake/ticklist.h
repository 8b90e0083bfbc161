#pragma once
// Finding the tick files of the directory being processed and reading them into the tick list.
#include <string>

struct Run;

// Fills tickfilename of records 0.. and NUMBEROFTICKS; 0 when a tick file was found, else 1.
int checkinbound(Run &run);
// Reads area and file names of the listed ticks and sorts the list.
void readtickfile(Run &run);
// Order of two sort entries: their bytes compared as unsigned values; <0, 0 or >0.
int sort_function(const std::string &a, const std::string &b);
// Reads TICKORIGIN and TICKDESCRIPTION of tick file `tickname` (tick z) and shows the tick.
// 0 on success, 1 when the file cannot be opened.
int readtickvalues(Run &run, const std::string &tickname, int z);
