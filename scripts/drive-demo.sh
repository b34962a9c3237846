#!/usr/bin/env bash
# Runs the demo in its run folder on the current X display, waits for its window, optionally
# leaves a screenshot or plays a list of actions, ends it with Escape and records its output and
# exit status.
#   drive-demo.sh <run folder> <output folder> [seconds to run before Escape] [screenshot.png]
#                 [actions file]
# Without actions the seconds (0 allowed) count from the first drawn frame, and the screenshot
# is taken after them.
# Writes <output folder>/stdout, stderr and status. Any extra environment is passed through.
#
# An actions file replaces the wait and the screenshot: one action per line, played in order
# once the window is up (coordinates inside the window):
#   sleep <seconds>            shot <file.png>            key <xdotool key name>
#   click <x> <y>              drag <x1> <y1> <x2> <y2>   resize <width> <height>
#   close                      (asks the window to close, as a window manager's close button)
#   unmap, map                 (takes the window off the screen and back, as minimising does)
#   frame <seconds> [WxH+X+Y]  (waits, at most that long, until the window, or that part of it,
#                              shows a drawn frame)
# `close` needs ZT_CLOSE_WINDOW, the path of a program that sends the close request to a window
# id. Blank lines and lines starting with # are skipped.
set -u
run_dir=$1
out_dir=$2
seconds=${3:-2}
screenshot=${4:-}
actions=${5:-}
title="Zetorvin Engine Demo Scene"
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
[ -n "$actions" ] && actions=$(cd "$(dirname "$actions")" && pwd)/$(basename "$actions")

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

# import waits for ever on a window that goes away while it reads it (a demo failing at
# start-up closes its window at any moment): every X client here is bounded in time.
shoot() {
  timeout 10 import -window "$window" "$1" 2>/dev/null || timeout 10 import -window root "$1"
}

# Presses and releases a mouse button at a window position; the moves are spread out so that
# a frame of a few hundred milliseconds sees the button down and the cursor on its way.
drag() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.5
  xdotool mousedown 1
  sleep 0.8
  local steps=8
  for i in $(seq 1 $steps); do
    xdotool mousemove --window "$window" $(($1 + ($3 - $1) * i / steps)) $(($2 + ($4 - $2) * i / steps))
    sleep 0.2
  done
  sleep 0.8
  xdotool mouseup 1
  sleep 0.5
}

# Waits, at most about <seconds>, until the window (or its part <width>x<height>+<x>+<y>) has
# more than a few colours: the demo has drawn a frame there since it was last exposed.
frame() {
  local colours crop=()
  [ -n "${2:-}" ] && crop=(-crop "$2")
  for _ in $(seq 1 $(($1 * 4))); do
    kill -0 "$pid" 2>/dev/null || return
    colours=$(timeout 10 import -window "$window" "${crop[@]}" png:- 2>/dev/null | identify -format %k - 2>/dev/null)
    [ "${colours:-0}" -gt 64 ] && return
    sleep 0.25
  done
}

play() {
  local verb a b c d
  while read -r verb a b c d; do
    case "$verb" in
      "" | \#*) ;;
      sleep) sleep "$a" ;;
      shot) shoot "$a" ;;
      key) xdotool key "$a" ;; # a tap far shorter than a frame
      click)
        xdotool mousemove --window "$window" "$a" "$b"
        sleep 0.5
        xdotool click 1
        sleep 0.5
        ;;
      drag) drag "$a" "$b" "$c" "$d" ;;
      resize) xdotool windowsize "$window" "$a" "$b" ;;
      close) "$ZT_CLOSE_WINDOW" "$window" ;;
      unmap) timeout 10 xdotool windowunmap --sync "$window" ;;
      map) # focus, too: without a window manager it does not come back by itself
        timeout 10 xdotool windowmap --sync "$window"
        timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || true
        ;;
      frame) frame "$a" "$b" ;;
      *) echo "drive-demo: unknown action $verb" >>"$out_dir/stderr" ;;
    esac
    kill -0 "$pid" 2>/dev/null || break
  done <"$actions"
}

if [ -n "$window" ]; then
  # No window manager under Xvfb: give the window the keyboard focus.
  timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || true
  if [ -n "$actions" ]; then
    play
  else
    # The first frame can take long on a busy machine: the seconds count from it.
    frame 120
    sleep "$seconds"
    [ -n "$screenshot" ] && shoot "$screenshot"
  fi
  # Hold Escape long enough for a frame to see it pressed. A demo still starting up gets the
  # key again until it ends.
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
