#pragma once
// The burst measurement: N ticks taken in one run (ROUNDS 0, SYNC Y) against the replay floor of
// the same run (replayplan.h), in alternating runs on disk, and the system calls of an empty run.
#include "pointsystem.h"

#include <string>
#include <vector>

struct BurstOptions {
    std::vector<long> ticks{149, 1000, 10000};
    int repeat = 5;
    std::string program;
    std::string work = "/tmp";
    BenchSizes system; // all but the tick files; set up by burstsizes()
};

// The point system of a burst: 20 areas with lists of 1,000 entries, 5,000 stored messages, no
// GRVL tick files and no FILE_ID listing, ROUNDS 0, SYNC Y.
BenchSizes burstsizes();

int runburst(const BurstOptions &options);
