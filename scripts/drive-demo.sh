#!/usr/bin/env bash
# Runs the demo in its run folder on the current X display, waits for its window, optionally
# leaves a screenshot, ends it with Escape and records its output and exit status.
#   drive-demo.sh <run folder> <output folder> [seconds to run before Escape] [screenshot.png]
# Writes <output folder>/stdout, stderr and status. Any extra environment is passed through.
set -u
run_dir=$1
out_dir=$2
seconds=${3:-2}
screenshot=${4:-}
title="Zetorvin Engine Demo Scene"
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)

cd "$run_dir"
./zetorvin </dev/null >"$out_dir/stdout" 2>"$out_dir/stderr" &
pid=$!

window=""
for _ in $(seq 1 300); do
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done

if [ -n "$window" ]; then
  sleep "$seconds"
  if [ -n "$screenshot" ]; then
    import -window "$window" "$screenshot" 2>/dev/null || import -window root "$screenshot"
  fi
  # No window manager under Xvfb: give the window the keyboard focus, then hold Escape long
  # enough for a frame to see it pressed (a press and release read in one event poll leave no
  # trace in the key state). A demo still starting up gets the key again until it ends.
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  for _ in $(seq 1 20); do
    kill -0 "$pid" 2>/dev/null || break
    xdotool keydown Escape 2>/dev/null || true
    sleep 0.3
    xdotool keyup Escape 2>/dev/null || true
    sleep 0.2
  done
fi

# Give it time to shut down; a demo that ignores Escape is killed and reported as such.
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -9 "$pid" 2>/dev/null
  echo "drive-demo: the demo did not end on Escape" >>"$out_dir/stderr"
fi
wait "$pid"
echo $? >"$out_dir/status"
