#!/usr/bin/env bash
# Builds Garvelin and runs every test: once in a normal build, then the fuzz targets for a bounded
# time, then every test again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

scripts/fuzz.sh

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGARVELIN_SANITIZE=ON \
    -DBUILD_TESTING=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
# faketime preloads a library, which ASan accepts only with verify_asan_link_order=0.
ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize -j"$jobs" --output-on-failure
