#pragma once
// A fresh point system on disk and a checked, timed run of the program in it, shared by the
// burst and the sync measurements.
#include "childrun.h"
#include "pointsystem.h"

#include <string>
#include <vector>

struct PreparedSystem {
    std::string root;
    std::vector<BenchTick> ticks;
    long entries = 0;
};

// Writes a point system of `sizes` into a new directory below `work` and flushes it to disk, so
// that no write-back of its making falls into the measurement.
PreparedSystem preparesystem(const std::string &work, const BenchSizes &sizes);

// Runs `program` in the system (under `wrapper`, for strace, when not empty), checks that it
// ended well and filed every tick; ends the benchmark, keeping the system, when not.
Measure runprogram(const std::string &program, const PreparedSystem &system,
                   const std::vector<std::string> &wrapper = {});
