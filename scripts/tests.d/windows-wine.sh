#!/usr/bin/env bash
# Builds the demo for 64-bit Windows (scripts/build-windows.sh) and runs zetorvin.exe under
# Wine 8 on its own Xvfb, on lavapipe through Wine's Vulkan bridge, with the host's Khronos
# validation layer on: any report of the layer fails the case it came in.
#
#   layer       the validation layer loads through the bridge (the loader's own account)
#   dlls        the program and its DLLs import nothing but each other, vulkan-1.dll and the
#               system's DLLs (no MinGW runtime DLL)
#   1 reference the reference picture against tests/reference/demo.png, by DemoRunE2e's rule
#   2 frames    60 frames: status 0, nothing on standard error, the hologram in a screenshot
#   3 texture   a missing texture: status 1 and the same one line as the Linux build prints, ended
#               as the C runtime ends text lines on Windows (CR LF)
#   4 files     a reference picture that cannot be written (a folder at its path): status 1 and
#               one line naming the file; two runs that write and then replace imgui.ini with
#               Wine's messages on: nothing from the C runtime, nothing left beside the file
#   5 codepage  a run folder named outside the Windows code page in force (Wine's ANSI code
#               page is 1252 under LANG=C.UTF-8; the name is Japanese): status 0 and the picture
#
# Every run is bounded in time. Wine's messages are off (WINEDEBUG=-all) except where a case
# reads them, so standard error holds only the program's own lines. The Wine prefix lives in
# build/wine-prefix (booted once, without the Mono and Gecko installers); the cases run in
# copies of the run folder under build/windows-test/, where their output stays for a look.
# ZT_BUILD_DIR names the host build folder (build/ by default).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
self=$root/scripts/tests.d/windows-wine.sh

if [ "${1:-}" != --on-xvfb ]; then
  started=$SECONDS
  ./scripts/build-windows.sh
  cmake --build "${ZT_BUILD_DIR:-build}" --target zt_picture_check >/dev/null
  built=$((SECONDS - started))
  status=0
  tests/run-with-xvfb.sh bash "$self" --on-xvfb || status=$?
  echo "windows-wine: build $built s, runs $((SECONDS - started - built)) s, step $((SECONDS - started)) s"
  exit "$status"
fi

build=$(cd "${ZT_BUILD_DIR:-build}" && pwd)
run=$build/windows
work=$build/windows-test
check=$build/zt_picture_check
reference=$root/tests/reference/demo.png
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
title="Zetorvin Engine Demo Scene"

export WINEPREFIX=$build/wine-prefix WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.json
export VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation
export VK_LAYER_SETTINGS_PATH=$work/validation-settings

for need in "$wine" "$wineserver" "$VK_ICD_FILENAMES" "$run/zetorvin.exe" "$check"; do
  if [ ! -e "$need" ]; then
    echo "windows-wine: $need is missing (scripts/setup.sh, scripts/build-windows.sh)" >&2
    exit 1
  fi
done
rm -rf "$work"
mkdir -p "$VK_LAYER_SETTINGS_PATH"
# Only this prefix's server, which keeps running for a moment after its last program.
trap '"$wineserver" -k 2>/dev/null || true' EXIT

failures=()
fail() {
  echo "windows-wine: case $1 FAILED: $2"
  failures+=("$1")
}
pass() { echo "windows-wine: case $1 passed: $2"; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  started=$SECONDS
  timeout 300 "$wine" wineboot --init </dev/null >"$work/wineboot.log" 2>&1 || true
  timeout 120 "$wineserver" -w || true
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    cat "$work/wineboot.log"
    echo "windows-wine: the Wine prefix $WINEPREFIX could not be made" >&2
    exit 1
  fi
  echo "windows-wine: Wine prefix made in $((SECONDS - started)) s"
fi

# A copy of the run folder (hard links: nothing is copied) named <name> under the work folder.
run_folder() {
  cp -rl "$run" "$work/$1"
  echo "$work/$1"
}

# run <name> <folder> [NAME=value ...] -- <program> [arguments]: runs the program in the folder
# with those variables, standard input closed, and leaves $work/<name>.out, .err and .log (the
# validation layer's reports; the layer makes the file anew, so its presence shows that the
# layer read its settings); returns the program's status in $status.
run() {
  local name=$1 dir=$2
  shift 2
  local vars=()
  while [ "$1" != -- ]; do
    vars+=("$1")
    shift
  done
  shift
  local log=$work/$name.log
  rm -f "$log"
  printf '%s\n' "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG" \
    "khronos_validation.report_flags = error,warn" "khronos_validation.log_filename = $log" \
    >"$VK_LAYER_SETTINGS_PATH/vk_layer_settings.txt"
  status=0
  (cd "$dir" && env WINEDEBUG=-all "${vars[@]}" timeout 300 "$@" </dev/null >"$work/$name.out" 2>"$work/$name.err") ||
    status=$?
}

# The validation layer's reports of run <name>, as a failure reason (empty when there are none).
validation() {
  local log=$work/$1.log
  if [ ! -f "$log" ]; then
    echo "the validation layer wrote no log ($log): did it load?"
  elif [ -s "$log" ]; then
    echo "the validation layer reported ($log): $(head -c 2000 "$log")"
  fi
}

# Judges reference run <name> in <folder> (just run, status in $status): status 0, nothing on
# standard error, the device llvmpipe, no validation report, and its picture within the
# tolerance of the committed one. Prints the comparison's figures and succeeds, or prints why not.
reference_picture_reason() {
  local name=$1 dir=$2 reason
  reason=$(validation "$name")
  if [ "$status" -ne 0 ]; then
    echo "status $status: $(head -c 2000 "$work/$name.err")"
  elif [ -s "$work/$name.err" ]; then
    echo "standard error: $(head -c 2000 "$work/$name.err")"
  elif ! grep -q '^Physical Device:: llvmpipe' "$work/$name.out"; then
    echo "the device is not llvmpipe: $(grep '^Physical Device' "$work/$name.out")"
  elif [ -n "$reason" ]; then
    echo "$reason"
  else
    "$check" reference "$dir/reference.png" "$reference" "$work/$name.diff.png"
    return
  fi
  return 1
}

# layer: the loader's account of the instance's layers (VK_LOADER_DEBUG=layer), in a run that
# ends early (a missing texture), so it is short.
dir=$(run_folder layer)
rm "$dir/Resources/Textures/Hologram_BC.tga"
run layer "$dir" VK_LOADER_DEBUG=layer -- "$wine" ./zetorvin.exe
if ! grep -q 'Insert instance layer "VK_LAYER_KHRONOS_validation"' "$work/layer.err"; then
  fail layer "the loader did not insert VK_LAYER_KHRONOS_validation ($work/layer.err)"
elif [ ! -f "$work/layer.log" ]; then
  fail layer "the validation layer did not read its settings (no $work/layer.log)"
else
  pass layer "$(grep -m1 -o 'Insert instance layer "VK_LAYER_KHRONOS_validation".*' "$work/layer.err")"
fi

# dlls: what the program and the DLLs beside it import, each from the run folder, vulkan-1.dll
# or Wine's own system DLLs (which hold no MinGW runtime).
system_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
bad=""
for module in "$run"/zetorvin.exe "$run"/*.dll; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^\s*DLL Name: //p'); do
    lower=${dll,,}
    if [ -n "$(find "$run" -maxdepth 1 -iname "$dll")" ]; then continue; fi
    if [ "$lower" = vulkan-1.dll ] || [ -e "$system_dlls/$lower" ]; then continue; fi
    bad+=" $(basename "$module"):$dll"
  done
done
held=$(find "$run" -maxdepth 1 -name '*.dll' -printf '%f\n' | sort | tr '\n' ' ')
if [ -n "$bad" ]; then
  fail dlls "imports that are neither beside the program nor the system's:$bad"
else
  pass dlls "beside zetorvin.exe: $held(and vulkan-1.dll from the system)"
fi

# 1: the reference picture.
started=$SECONDS
dir=$(run_folder reference)
run reference "$dir" ZETORVIN_REFERENCE=reference.png -- "$wine" ./zetorvin.exe
if reason=$(reference_picture_reason reference "$dir"); then
  same=""
  cmp -s "$dir/reference.png" "$reference" && same="; byte for byte the committed picture"
  pass 1 "$reason$same ($((SECONDS - started)) s)"
else
  fail 1 "$reason"
fi

# 2: 60 frames, and a screenshot of the window once it shows a drawn frame.
started=$SECONDS
dir=$(run_folder frames)
(
  run frames "$dir" ZETORVIN_FRAME_LIMIT=60 -- "$wine" ./zetorvin.exe
  exit "$status"
) &
runner=$!
shot=$work/frames.png
shown=0
while kill -0 "$runner" 2>/dev/null; do
  window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n 1 || true)
  if [ -n "$window" ] && timeout 10 import -window "$window" "$shot" 2>/dev/null &&
    [ "$(identify -format %k "$shot" 2>/dev/null || echo 0)" -gt 64 ]; then
    shown=1
    break
  fi
  sleep 0.1
done
status=0
wait "$runner" || status=$?
reason=$(validation frames)
if [ "$status" -ne 0 ]; then
  fail 2 "status $status: $(head -c 2000 "$work/frames.err")"
elif [ -s "$work/frames.err" ]; then
  fail 2 "standard error: $(head -c 2000 "$work/frames.err")"
elif [ -n "$reason" ]; then
  fail 2 "$reason"
elif [ "$shown" -ne 1 ]; then
  fail 2 "no screenshot of a drawn frame was taken while the program ran"
elif ! figures=$("$check" scene "$shot"); then
  fail 2 "$figures"
else
  pass 2 "$figures ($((SECONDS - started)) s)"
fi

# 3: a missing texture, against the line the Linux build prints for the same folder.
started=$SECONDS
dir=$(run_folder texture)
rm "$dir/Resources/Textures/Hologram_BC.tga"
linux=$work/texture-linux
mkdir -p "$linux"
cp -rl "$build/Resources" "$linux/Resources"
rm "$linux/Resources/Textures/Hologram_BC.tga"
run texture-linux "$linux" -- "$build/zetorvin"
linux_status=$status
run texture "$dir" -- "$wine" ./zetorvin.exe
reason=$(validation texture)
if [ "$linux_status" -ne 1 ] || [ "$(wc -l <"$work/texture-linux.err")" -ne 1 ]; then
  fail 3 "the Linux build did not end with status 1 and one line (status $linux_status: $(cat "$work/texture-linux.err"))"
elif [ "$status" -ne 1 ]; then
  fail 3 "status $status, not 1: $(head -c 2000 "$work/texture.err")"
elif ! sed 's/$/\r/' "$work/texture-linux.err" | cmp -s - "$work/texture.err"; then
  fail 3 "standard error is not Linux's line ended with CR LF: '$(head -c 2000 "$work/texture.err" | od -c | head -n 20)'"
elif [ -n "$reason" ]; then
  fail 3 "$reason"
else
  pass 3 "status 1 and the Linux line (CR LF): $(tr -d '\r' <"$work/texture.err") ($((SECONDS - started)) s)"
fi

# 4: a reference picture path that holds a folder; then imgui.ini written and replaced with
# Wine's messages on (its C runtime's are those of the msvcrt channel).
started=$SECONDS
dir=$(run_folder files)
mkdir "$dir/reference.png"
run files "$dir" ZETORVIN_REFERENCE=reference.png ZETORVIN_REFERENCE_FRAMES=2 -- "$wine" ./zetorvin.exe
reason=$(validation files)
lines=$(wc -l <"$work/files.err")
if [ "$status" -ne 1 ]; then
  fail 4a "an unwritable reference picture: status $status, not 1: $(head -c 2000 "$work/files.err")"
elif [ "$lines" -ne 1 ] || ! grep -q '^ZETORVIN ERROR::Failed to write reference\.png: ' "$work/files.err"; then
  fail 4a "an unwritable reference picture: not one line naming reference.png: $(head -c 2000 "$work/files.err")"
elif [ ! -d "$dir/reference.png" ] || [ -n "$(ls -A "$dir/reference.png")" ]; then
  fail 4a "an unwritable reference picture: the folder at its path was changed"
elif [ -n "$reason" ]; then
  fail 4a "$reason"
else
  pass 4a "an unwritable reference picture: status 1, $(tr -d '\r' <"$work/files.err")"
fi
rm -f "$dir/imgui.ini"
runtime=""
for pass_name in ini-first ini-second; do
  before=$(find "$dir" -mindepth 1 -maxdepth 1 ! -name imgui.ini -printf '%f\n' | sort)
  touch "$work/$pass_name.start"
  sleep 1 # a whole second of the file's time stamp lies between the runs
  run "$pass_name" "$dir" ZETORVIN_FRAME_LIMIT=2 WINEDEBUG= -- "$wine" ./zetorvin.exe
  after=$(find "$dir" -mindepth 1 -maxdepth 1 ! -name imgui.ini -printf '%f\n' | sort)
  own=$(grep -Ev '^[0-9a-f]+:(fixme|err|warn|trace):' "$work/$pass_name.err" || true)
  crt=$(grep -E '^[0-9a-f]+:(fixme|err|warn|trace):msvcrt:' "$work/$pass_name.err" || true)
  reason=$(validation "$pass_name")
  if [ "$status" -ne 0 ]; then
    runtime="$pass_name: status $status: $(head -c 2000 "$work/$pass_name.err")"
  elif [ -n "$crt" ]; then
    runtime="$pass_name: the C runtime said: $crt"
  elif [ -n "$own" ]; then
    runtime="$pass_name: standard error beside Wine's messages: $own"
  elif [ ! -f "$dir/imgui.ini" ] || [ ! -s "$dir/imgui.ini" ] || [ "$dir/imgui.ini" -ot "$work/$pass_name.start" ]; then
    runtime="$pass_name: imgui.ini was not written"
  elif [ "$before" != "$after" ]; then
    runtime="$pass_name: the run left files beside imgui.ini: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"
  elif [ -n "$reason" ]; then
    runtime="$pass_name: $reason"
  fi
  [ -z "$runtime" ] || break
done
if [ -n "$runtime" ]; then
  fail 4b "$runtime"
else
  pass 4b "imgui.ini written, then replaced, nothing from the C runtime ($((SECONDS - started)) s)"
fi

# 5: a run folder named outside code page 1252.
started=$SECONDS
name=ゼトルヴィン
dir=$(run_folder "$name")
run codepage "$dir" ZETORVIN_REFERENCE=reference.png -- "$wine" ./zetorvin.exe
if reason=$(reference_picture_reason codepage "$dir"); then
  pass 5 "in $name: $reason ($((SECONDS - started)) s)"
else
  fail 5 "$reason"
fi

if [ ${#failures[@]} -gt 0 ]; then
  echo "windows-wine: FAILED: ${failures[*]} (output in $work)" >&2
  exit 1
fi
echo "windows-wine: zetorvin.exe passed every case under Wine on lavapipe"
