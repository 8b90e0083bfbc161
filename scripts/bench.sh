#!/usr/bin/env bash
# Builds Garvelin and its benchmark, then times whole runs on a large generated point system
# against the I/O floors of the same work, for all-files lists of 1,000, 10,000, 100,000 and
# 300,000 entries. Not part of CI: it takes several minutes and needs about 15 GB of free disk
# space in the work directory (default /tmp, or BENCH_WORK). Extra arguments go to the runner, for
# example: scripts/bench.sh --repeat 5 --sizes 1000,10000
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target garvelin garvelin_bench -j"$(nproc)" >/dev/null
exec build/garvelin_bench run --work "${BENCH_WORK:-/tmp}" "$@"
