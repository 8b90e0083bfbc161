#pragma once
// Carries out a replay plan (replayplan.h) in a point system, with plain system calls.
#include <string>

// Reads the plan from `planfile` and does its work in `root`; false (and a message) on any
// failure.
bool runreplay(const std::string &root, const std::string &planfile);
