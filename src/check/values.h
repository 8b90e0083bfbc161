#pragma once
// The values of Garvelin.cfg that a run reads without a complaint but would not take as meant.
#include <array>
#include <vector>

#include "check/problem.h"
#include "config/settings.h"

// The line of Garvelin.cfg that set each slot last; 0 while it keeps its default.
using SettingLines = std::array<int, NUMBER_OF_SLOTS>;

// Numbers that are no numbers, an address that is none, TIC passwords in a configuration that
// every user may read.
std::vector<Problem> valueproblems(const Settings &settings, const SettingLines &lines);
