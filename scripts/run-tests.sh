#!/usr/bin/env bash
# Sets up, builds and runs every test: unit, GPU (lavapipe under Xvfb, validation layer on),
# end-to-end, then the extra steps of scripts/tests.d/: the fuzz targets for a bounded time, the
# frame tests under synchronisation validation, every test under ASan and UBSan, and the worker
# tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default
for extra in scripts/tests.d/*.sh; do
  [ -e "$extra" ] || continue
  echo "== $extra"
  bash "$extra"
done
echo "all tests passed"
