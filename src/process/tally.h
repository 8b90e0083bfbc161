#pragma once
// What a run did with its ticks, for the summary line of the detailed log.

struct Tally {
    int filed = 0;   // files moved into their areas' directories
    int dupes = 0;   // dupe ticks set aside
    int bad = 0;     // bad ticks set aside
    int waiting = 0; // files of unlisted areas in the pending directory
    int left = 0;    // ticks left where they are for the next run
    int unknown = 0; // ticks of unlisted areas moved to the pending directory

    // The ticks that left their directory.
    int taken() const { return filed + dupes + bad + unknown; }
};
