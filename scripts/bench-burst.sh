#!/usr/bin/env bash
# Builds Garvelin and its benchmark, then times bursts of 149, 1,000 and 10,000 ticks taken in one
# run (ROUNDS 0, SYNC Y) against the replay floor of the same run, counts the system calls of an
# empty run, and compares a run of 149 ticks with SYNC Y against SYNC N. Not part of CI: it takes
# several minutes and needs about 4 GB of free disk space in the work directory (default /tmp, or
# BENCH_WORK), which should be a real disk, not tmpfs. Extra arguments go to the burst runner, for
# example: scripts/bench-burst.sh --repeat 3 --ticks 149,1000
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target garvelin garvelin_bench -j6 >/dev/null
build/garvelin_bench burst --work "${BENCH_WORK:-/tmp}" "$@"
echo
build/garvelin_bench sync --work "${BENCH_WORK:-/tmp}"
