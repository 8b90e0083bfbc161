#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang and runs each for a bounded time from its seed
# corpus under AddressSanitizer and UndefinedBehaviorSanitizer. Fails on the first crash,
# sanitizer report, broken property or hang; the input is kept in build-fuzz/findings/.
#   FUZZ_SECONDS  seconds per target (default 60)
#   FUZZ_TARGETS  targets to run (default all)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-fuzz
seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-config ticklist arealookup fileid allfiles description journal archivediz}

# Longest input per target: a few times what a realistic file of its kind holds (an archive: room
# for a few entries and for a compressed DIZ that expands past its room).
declare -A maxlen=([config]=4096 [ticklist]=4096 [arealookup]=2048 [fileid]=2048
                   [allfiles]=8192 [description]=1200 [journal]=8192 [archivediz]=16384)

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)"

mkdir -p "$build/findings"
# An allocation past what the machine can give returns null, as it does outside the sanitizer, so
# a library that checks its allocations is fuzzed as it runs in the program. libarchive asks for
# what a hostile header declares (gigabytes from a 7z of 200 bytes) and mostly never touches it:
# for the archive reader only the memory it uses counts (the RSS limit), not one large request.
declare -A extra=([archivediz]=-malloc_limit_mb=1048576)
# Each target makes its scratch directory in TMPDIR; a target that crashes leaves it there.
export TMPDIR=$build/tmp
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
for target in $targets; do
    # New inputs go to the first corpus directory, so the seeds in the repository stay as they are.
    work=$build/corpus/$target
    log=$build/$target.log
    mkdir -p "$work"
    echo "Fuzzing $target for ${seconds} s"
    if ! UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=allocator_may_return_null=1 \
        "$build/${target}_fuzz" \
        -max_total_time="$seconds" -max_len="${maxlen[$target]}" -timeout=25 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$target-" ${extra[$target]:-} \
        "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "Fuzz target $target failed; the input is in $build/findings/" >&2
        exit 1
    fi
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec):' "$log" | tr '\n' ' '
    echo
done
