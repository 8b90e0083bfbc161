#pragma once
// The fixture of the module tests: a fresh Run on a fresh temporary directory (made the current
// directory and mapped as drive C), a clock fixed at the time given, and a terminal that
// records every text shown.
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/clock.h"
#include "support/recording_terminal.h"
#include "support/tempdir.h"

struct TestRun {
    explicit TestRun(DateTime now = DateTime{}) : clock(now) {}
    TestRun(const TestRun &) = delete;
    TestRun &operator=(const TestRun &) = delete;

    void set(int slot, const std::string &value) { run.settings.set(slot, value); }
    // Every file name in a directory below the temporary root, hidden ones included, sorted.
    std::vector<std::string> names(const std::string &relative) const;

    TempDir dir;
    FixedClock clock;
    RecordingTerminal terminal;
    ::Run run{clock, terminal};
};
