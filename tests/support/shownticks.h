#pragma once
// Ticks for the tests of the Tick Info box.
#include <cstddef>
#include <string>

#include "console/activity.h"
#include "driver/run.h"
#include "intake/tick.h"

// A tick of the tick list with the names the Tick Info box shows.
inline Tick namedtick(const std::string &tickfilename, const std::string &filename,
                      const std::string &areaname) {
    Tick tick;
    tick.tickfilename = tickfilename;
    tick.filename = filename;
    tick.areaname = areaname;
    return tick;
}

// Shows tick `y` of the tick list with the status and description given.
inline void showtick(Run &run, const std::string &description, int y) {
    const Tick &tick = run.intake.ticks[static_cast<std::size_t>(y)];
    printtick(run.console,
              {run.intake.status, tick.tickfilename, tick.areaname, tick.filename, description});
}
