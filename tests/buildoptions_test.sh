#!/usr/bin/env bash
# The program builds without GoogleTest: the tests are then left out. Asking for the tests
# (BUILD_TESTING=ON, as the test command does) without GoogleTest fails instead of building
# nothing to run.
# Argument: the source directory.
set -euo pipefail
source=$1
work=$(mktemp -d /tmp/garvelin-buildoptions-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
nogoogletest=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON

cmake -S "$source" -B "$work/plain" -G Ninja $nogoogletest >"$work/plain.log" 2>&1 ||
    fail "configuring without GoogleTest: $(cat "$work/plain.log")"
if ninja -C "$work/plain" -t targets all | grep -q '^garvelin_tests:'; then
    fail "the tests are built without GoogleTest"
fi
cmake --build "$work/plain" --target garvelin -j2 >"$work/build.log" 2>&1 ||
    fail "building without GoogleTest: $(tail -20 "$work/build.log")"
[ "$("$work/plain/garvelin" --version)" = "Garvelin v1.00" ] || fail "the program does not run"

if cmake -S "$source" -B "$work/tests" -G Ninja $nogoogletest -DBUILD_TESTING=ON \
    >"$work/tests.log" 2>&1; then
    fail "BUILD_TESTING=ON without GoogleTest configured"
fi
grep -q GTest "$work/tests.log" ||
    fail "the failure does not name GoogleTest: $(cat "$work/tests.log")"
echo "builds without GoogleTest; BUILD_TESTING=ON needs it"
