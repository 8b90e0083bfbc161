#pragma once
// The I/O floors of a run: the same tick file reads and renames, and every touched all-files list
// read and written once per added file (the per-file floor) or once per run with all its new
// entries (the one-rewrite floor), by a minimal loop (64 KiB reads and writes, one rename per
// rewrite).
#include "pointsystem.h"

#include <string>
#include <vector>

// Writes what the floor needs to know about the ticks into the point system's root.
void writefloorplan(const std::string &root, const std::vector<BenchTick> &ticks);
// Does the floor's work on a point system with a plan; false (and a message) on any failure.
bool runfloor(const std::string &root, bool onerewrite);
