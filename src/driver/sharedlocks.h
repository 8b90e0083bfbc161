#pragma once
// Runs of different working directories (two configurations) that take files from the same
// directory take turns: each run locks the directories it takes files from, the pending and the
// inbound directory, from its start to its end. All of them are locked before the run works, in
// one fixed order (by device and inode), so two runs never wait for each other.
#include "driver/run.h"

// Locks the pending and inbound directories that exist; shows that it waits when another run
// holds one. A directory that is missing holds nothing to take. A stop signal while it waits
// ends the run.
void lockshareddirectories(Run &run);
