#!/usr/bin/env bash
# Builds the image-decoder fuzz target with clang in its own build folder and runs it for a
# bounded time from the committed seeds; a crash, sanitizer report or broken invariant fails it.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-fuzz-textures
seconds=${ZT_FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZETORVIN_BUILD_FUZZ=ON \
  -DZETORVIN_BUILD_TESTS=OFF -DZETORVIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zt_fuzz_texture_decode
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp fuzz/textures/seeds/* "$corpus"/
"$build/zt_fuzz_texture_decode" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$build/" -print_final_stats=1 \
  "$corpus" 2>&1 | tail -n 12
echo "fuzz-textures: clean after ${seconds}s"
