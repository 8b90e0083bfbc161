#pragma once
// Moving a file or a tick file, and what a move found of the file it moved.
#include <cstdint>
#include <optional>
#include <string>

#include "console/activity.h"
#include "intake/tick.h"
#include "journal/journalstate.h"
#include "platform/disk.h"
#include "platform/result.h"

// What a move did and found. status 0: moved (or the file is its own target); 1: failed; 2:
// copied but the source could not be deleted. Of a described file its size and date as found
// ("%s-%2u-%u"), -1 and "-1" when not obtained.
struct Moved {
    int status = 1;
    std::int64_t size = -1;
    std::string date = "-1";
    std::optional<Failure> failure; // why it failed or left the source, with status 1 and 2
    bool done() const { return status == 0; }
};

// typefile 1: a tick file; 0: a described file, whose size and date are recorded. `name` is the
// name shown. done() when the move is known to have left nothing at sourcepath to move again;
// otherwise it failed or may have left the source, which only a look at the disk can tell.
Moved copyorrename(Disk &disk, Activity &activity, const std::string &name,
                   const std::string &sourcepath, const std::string &targetpath, int typefile);
// Moves by renaming; a move across host file systems is made by copyfile.
Moved renamefile(Disk &disk, Activity &activity, const std::string &sourcepath,
                 const std::string &targetpath, int typefile);
// Copies sourcepath to targetpath and deletes sourcepath; on failure source and any earlier target
// stay as they were.
Moved copyfile(Disk &disk, Activity &activity, const std::string &sourcepath,
               const std::string &targetpath, int typefile);
// The file date as "%s-%2u-%u" (month name, day, year); "-1" for a month outside 1..12.
std::string storefiledate(unsigned m, unsigned d, unsigned y);
// After the move of the file of `tick`: when it left the file where it was (the move failed, or
// a copy could not remove its source), the tick is left where it is, unhandled but marked
// processed for this run, so that the next run tries again; true then. The file is then never
// left behind without its tick. `moved` is what copyorrename gave: when true the disk is not
// looked at again.
bool tickleftfornextrun(Disk &disk, Activity &activity, Journal &journal, Tick &tick,
                        const std::string &fileorigin, const std::string &filedestination,
                        bool moved);
