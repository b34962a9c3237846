#!/usr/bin/env bash
# Sets up, builds and runs the demo. Without a display it runs under Xvfb until it has drawn a
# frame and then ZETORVIN_DEMO_SECONDS more (4 by default, 0 allowed), leaves
# build/screenshot.png and ends the demo with Escape; with a display it just runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
if [ -n "${DISPLAY:-}" ]; then
  cd build && exec ./zetorvin
fi
./tests/run-with-xvfb.sh ./scripts/drive-demo.sh build build/demo-run "${ZETORVIN_DEMO_SECONDS:-4}" \
  "$(pwd)/build/screenshot.png"
cat build/demo-run/stdout
cat build/demo-run/stderr >&2
echo "exit status $(cat build/demo-run/status); screenshot: build/screenshot.png"
exit "$(cat build/demo-run/status)"
