#!/usr/bin/env bash
# Builds the worker tests (the virtual texture's analysis on a worker and the main loop's
# feedback hand-over with it) alone under
# ThreadSanitizer in their own build folder and runs them;
# any ThreadSanitizer report fails the step (halt_on_error turns it into a non-zero exit).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-tsan-worker
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZETORVIN_WORKER_TSAN=ON >/dev/null
cmake --build "$build" -j8
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
for test in zt_worker_test zt_virtual_texture_worker_test zt_feedback_hand_over_test; do
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$build/$test" >>"$log" 2>&1 || status=$?
done
cat "$log"
if [ "$status" -ne 0 ] || grep -q "WARNING: ThreadSanitizer" "$log"; then
  echo "tsan-worker: failed (status $status)" >&2
  exit 1
fi
echo "tsan-worker: clean"
