#pragma once
// Lines of the file-area list that the lookup never reaches for their own area.
#include <vector>

#include "check/problem.h"
#include "config/arealookup.h"

// An area listed twice, and an area whose name begins an earlier area's name: the lookup takes
// the first line whose name begins with the tick's area name, so its ticks go to that area.
std::vector<Problem> shadowedareas(const std::vector<ListedArea> &listed);
