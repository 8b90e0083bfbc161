#pragma once
// Moving a file or a tick file, recording FILEDATE and FILESIZE of a described file.
#include <string>

struct Run;

// TYPEFILE 1: the tick file itself; 0: the file that tick x describes. True when the move is
// known to have left nothing at SOURCE to move again (moved, or the file is its own target);
// false when it failed or may have left the source, which only a look at the disk can tell.
bool copyorrename(Run &run, const std::string &SOURCE, const std::string &TARGET, int TYPEFILE,
                  int x);
// Moves by renaming; 0 moved (or already the target), 1 failed, 2 as copyfile. A move across
// host file systems is made by copyfile.
int renamefile(Run &run, const std::string &SOURCE, const std::string &TARGET, int TYPEFILE);
// Copies SOURCE to TARGET and deletes SOURCE; 0 copied, 1 failed (source and any earlier target
// then stay as they were), 2 copied but the source could not be deleted.
int copyfile(Run &run, const std::string &SOURCE, const std::string &TARGET, int TYPEFILE);
// FILEDATE as "%s-%2u-%u" (month name, day, year); "-1" for a month outside 1..12.
void storefiledate(Run &run, unsigned m, unsigned d, unsigned y);
// After the move of the file of tick x: when it left the file where it was (the move failed,
// or a copy could not remove its source), the tick is left where it is, unhandled but marked
// processed for this run, so that the next run tries again; true then. The file is then never
// left behind without its tick. `moved` is what copyorrename gave: when true the disk is not
// looked at again.
bool tickleftfornextrun(Run &run, int x, const std::string &fileorigin,
                        const std::string &filedestination, bool moved);
