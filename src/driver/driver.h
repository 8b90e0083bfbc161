#pragma once
// The order of one run, from the free-space check to the clean-up.
#include <cstdint>
#include <optional>

#include "platform/clock.h"
#include "platform/systemlog.h"
#include "platform/terminal.h"

#include "driver/run.h"

constexpr std::uint64_t MINIMUM_FREE_BYTES = 1000 * 1024;
constexpr const char *RUN_LOCK_FILE = "Garvelin.lck";

// True when the run may start: at least MINIMUM_FREE_BYTES free (or the figure unknown).
bool enoughfreespace(std::optional<std::uint64_t> freebytes);
// Shows "Date: ..." with the current date and time.
void showdateline(Run &run);
// Runs Garvelin in the current directory and gives the exit code. With SYSLOG Y the detailed
// lines go to `systemlog` too. A dry run reads what the run reads and shows what it shows, and
// leaves the disk as it was.
int garvelin(Clock &clock, Terminal &terminal, SystemLog &systemlog, bool dryrun = false);
