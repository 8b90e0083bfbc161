#pragma once
// Finding the tick files of the directory being processed and reading them into the tick list.
#include <string>

#include "console/activity.h"
#include "intake/intake.h"

// Fills the tick list with the names of at most MAX_TICKS_PER_SCAN tick files of the directory
// being processed; 0 when a tick file was found, else 1.
int checkinbound(Intake &intake);
// Reads each listed tick file once, whole, into its Tick and sorts the list.
void readtickfile(Intake &intake);
// Everything the tick file at `path` says; with `longdescription` its "Ldesc " lines, joined
// with one blank, stand in for its "Desc " lines.
Tick readtick(Disk &disk, const std::string &path, bool longdescription);
// Order of two sort entries: their bytes compared as unsigned values; <0, 0 or >0.
int sort_function(const std::string &a, const std::string &b);
// Shows the tick read from `tickname` in the Tick Info box with `status`, after what its read
// met (the file could not be opened, or not read completely). 0 on success, 1 when the file
// could not be opened.
int readtickvalues(Activity &activity, const Tick &tick, const std::string &status,
                   const std::string &tickname);
