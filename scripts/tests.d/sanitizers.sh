#!/usr/bin/env bash
# Every CTest test once more against a build with AddressSanitizer and UndefinedBehaviorSanitizer
# (its own build folder); any report fails the run. The demo's long run is left out: ASan keeps
# freed memory in quarantine, so its resident size says nothing about the program's, and a debug
# build with the sanitizers takes far longer than the test's time-out for its 1,000 frames.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-sanitizers
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZETORVIN_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
cd "$build"
# Leak checking on; a report of either sanitizer aborts the process (status 134), so that it can
# never pass for the status 1 with which the demo ends on a failure (UBSan's own exit status is 1).
# The demo's end-to-end tests run this build's demo and see its reports on standard error.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:abort_on_error=1 ctest -j8 \
  --output-on-failure -E '^DemoRunE2e\.LongRun' | grep -vE "^ +(Start|[0-9]+/[0-9]+ Test)"
