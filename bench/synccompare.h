#pragma once
// The cost of durability: the same run of ticks with SYNC Y and with SYNC N, alternating on disk,
// and the syncs of a SYNC Y run counted with strace.
#include "pointsystem.h"

#include <string>

struct SyncOptions {
    long ticks = 149;
    int repeat = 7;
    std::string program;
    std::string work = "/tmp";
    BenchSizes system; // the burst's point system (burstsizes()) but for SYNC
};

int runsynccompare(const SyncOptions &options);
