#!/usr/bin/env bash
# Runs one command under a private Xvfb. Test processes run many at a time and each starts and
# stops its own server, so display numbers are drawn at random from a wide range instead of
# the lowest free one: a number a server has just given up is not handed straight to the next
# test while the old server may still be closing its sockets. A number already taken makes
# that server exit at once, and another number is tried. -noreset: the readiness probe is a
# client too, and a server that resets when its last client leaves refuses the next one
# for a moment. The screen is larger than the demo's render extent, so that a window resized
# beyond that extent is still wholly on it. ZT_XVFB_DEPTH chooses the screen's colour depth
# (24 unless set), for runs on the 16- and 30-bit desktops that people have too.
set -u
depth=${ZT_XVFB_DEPTH:-24}
xvfb_pid=""
for _ in $(seq 1 20); do
  display=$((1000 + RANDOM % 30000))
  Xvfb ":$display" -screen 0 "2560x1440x$depth" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  ready=0
  for _ in $(seq 1 100); do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    if DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1; then
      ready=1
      break
    fi
    sleep 0.05
  done
  [ "$ready" = 1 ] && break
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
if [ -z "$xvfb_pid" ]; then
  echo "run-with-xvfb: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display"
"$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
