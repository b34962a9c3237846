#!/usr/bin/env bash
# Builds the worker tests (the virtual texture's analysis on a worker and the main loop's
# feedback hand-over with it) alone under
# ThreadSanitizer in their own build folder and runs them;
# any ThreadSanitizer report fails the step (halt_on_error turns it into a non-zero exit).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-tsan-worker
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZETORVIN_WORKER_TSAN=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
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
echo "tsan-worker: clean (worker tests)"

# The demo itself, built whole under ThreadSanitizer, for a short run of frames with its worker
# handing feedback over. Lavapipe is not instrumented; reports wholly inside it are the driver's
# (see tsan-findings.awk), every other report fails the step.
demo_build=build-tsan-demo
cmake -S . -B "$demo_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZETORVIN_BUILD_TESTS=OFF \
  -DZETORVIN_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_C_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$demo_build" --target zetorvin -j"$(nproc)"
run_out=$(mktemp -d)
trap 'rm -f "$log"; rm -rf "$run_out"' EXIT
# The reports are judged below, not by the exit status.
TSAN_OPTIONS="second_deadlock_stack=1 exitcode=0" tests/run-with-xvfb.sh scripts/drive-demo.sh "$demo_build" "$run_out" 15
awk -f scripts/tests.d/tsan-findings.awk "$run_out/stderr" || { echo "tsan-demo: failed" >&2; exit 1; }
# Whatever the demo wrote besides the reports is a failure too, as is any status but 0.
if [ "$(cat "$run_out/status")" != 0 ] || grep -v -e '^$' -e ThreadSanitizer -e '^ ' -e '^==' "$run_out/stderr" | grep -q .; then
  cat "$run_out/stderr" >&2
  echo "tsan-demo: the demo failed (status $(cat "$run_out/status"))" >&2
  exit 1
fi
echo "tsan-demo: clean"
