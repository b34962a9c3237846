#!/usr/bin/env bash
# What the Windows build (scripts/build-windows.sh, run by windows-wine.sh) cannot catch, since
# MinGW-w64 has what Windows compilers such as MSVC lack. Every engine source (renderer/,
# window/, catalogue/, scene/ with the OBJ reader and main.cpp) goes through the cross compiler's
# preprocessor for 64-bit Windows with the definitions and include folders of the build
# (build/compile_commands.json) and the same library headers, but none of the Linux system
# headers: the cross compiler sees its own Windows headers, the library header folders linked
# into build/windows-compile/include, and refusing stand-ins for the POSIX headers that MinGW-w64
# ships but Windows compilers do not have. Compile errors are the Windows build's to find.
#
# It fails on
#   - a POSIX header that MinGW-w64 has and Windows compilers lack (<unistd.h>, <dirent.h> ...);
#   - a compiler builtin (__builtin_...) outside a preprocessor guard naming the compiler
#     (__GNUC__, __clang__, _MSC_VER, __has_builtin): MSVC has none of them;
#   - the threading headers and calls that MinGW-w64's own thread library declares, so that the
#     compiler alone would let them through (<pthread.h>, <sched.h>, <semaphore.h>, pthread_*,
#     sched_*, sem_*, clock_gettime, nanosleep), where the engine's own code uses them in a branch
#     that Windows compiles.
# ZT_BUILD_DIR names the configured build folder (build/ by default), ZT_JOBS the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${ZT_BUILD_DIR:-build}
jobs=${ZT_JOBS:-$(nproc)}
cxx=x86_64-w64-mingw32-g++-posix

if ! command -v "$cxx" >/dev/null; then
  echo "windows-compile: $cxx is missing (scripts/setup.sh installs g++-mingw-w64-x86-64-posix)" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/compile_commands.json" ]; then
  echo "windows-compile: no configured build in $build/ (cmake --preset default)" >&2
  exit 1
fi
# The paths in the compile commands are the ones the build was configured with.
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
work=$(cd "$build" && pwd -P)/windows-compile
rm -rf "$work"
mkdir -p "$work/include" "$work/refused/sys" "$work/rsp" "$work/out"

# The library header folders the engine includes as <folder/...>, and only those.
for dir in vulkan vk_video GLFW glm spirv_cross spirv-tools; do
  if [ ! -d "/usr/include/$dir" ]; then
    echo "windows-compile: /usr/include/$dir is missing (scripts/setup.sh)" >&2
    exit 1
  fi
  ln -s "/usr/include/$dir" "$work/include/$dir"
done
# POSIX headers that MinGW-w64 has and Windows compilers lack; the engine's code must not need
# them (the toolchain's own headers do not include these).
for header in unistd.h dirent.h strings.h libgen.h getopt.h sys/time.h sys/param.h sys/unistd.h \
  sys/file.h sys/cdefs.h; do
  printf '#error "<%s> is a POSIX header: Windows compilers do not have it"\n' "$header" >"$work/refused/$header"
done

cmake -DCOMMANDS="$build/compile_commands.json" -DSOURCE_DIR="$src" -DOUT="$work/rsp" \
  -P scripts/tests.d/windows-compile.cmake

failed=0

# Builtins outside a guard that names the compiler, in the engine's sources and headers.
# shellcheck disable=SC2016 # awk's own variables
if ! find "$src/renderer" "$src/window" "$src/catalogue" "$src/scene" \
  \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.inl' \) -print0 | sort -z |
  xargs -0 awk '
    FNR == 1 { depth = 0 }
    {
      line = $0
      sub(/\/\/.*/, "", line)
    }
    line ~ /^[ \t]*#[ \t]*if/ {
      depth++
      guarded[depth] = line ~ /__GNUC__|__clang__|_MSC_VER|__has_builtin/
      next
    }
    line ~ /^[ \t]*#[ \t]*elif/ {
      if (line ~ /__GNUC__|__clang__|_MSC_VER|__has_builtin/) guarded[depth] = 1
      next
    }
    line ~ /^[ \t]*#[ \t]*endif/ { depth--; next }
    line ~ /__builtin_/ {
      ok = 0
      for (i = 1; i <= depth; i++) if (guarded[i]) ok = 1
      if (!ok) { print FILENAME ":" FNR ": a compiler builtin outside a guard: " $0; bad = 1 }
    }
    END { exit bad }'; then
  failed=1
fi

# One source: its preprocessed form for Windows (with the include directives kept) is searched
# for the threading headers and calls in lines of the engine's own files.
check_one() {
  local rsp=$1 name out
  name=$(basename "$rsp" .rsp)
  out="$work/out/$name"
  local flags=(-isystem "$work/refused" -isystem "$work/include")
  if ! "$cxx" @"$rsp" "${flags[@]}" -E -dI -o "$out.i" >"$out.log" 2>&1; then
    echo "== $name" >"$out.failed"
    cat "$out.log" >>"$out.failed"
    return 0
  fi
  awk -v src="$src/" '
    /^# [0-9]+ "/ {
      match($0, /"[^"]*"/)
      file = substr($0, RSTART + 1, RLENGTH - 2)
      line = $2 - 1
      rel = index(file, src) == 1 ? substr(file, length(src) + 1) : ""
      engine = rel ~ /^(renderer|window|catalogue|scene)\//
      next
    }
    { line++ }
    !engine { next }
    /^#include[ \t]*[<"](pthread|sched|semaphore)\.h[>"]/ {
      print rel ":" line ": a POSIX threading header: " $0; bad = 1; next
    }
    /(^|[^A-Za-z0-9_])(pthread_|sched_|sem_)[A-Za-z0-9_]*[ \t]*\(|(^|[^A-Za-z0-9_])(clock_gettime|clock_nanosleep|nanosleep)[ \t]*\(/ {
      print rel ":" line ": a POSIX call: " $0; bad = 1
    }
    END { exit bad }' "$out.i" >>"$out.log" || {
    echo "== $name" >"$out.failed"
    cat "$out.log" >>"$out.failed"
  }
  rm -f "$out.i"
}
export -f check_one
# shellcheck disable=SC2016 # expanded by the inner shell
export cxx work src
find "$work/rsp" -name '*.rsp' -print0 | sort -z | xargs -0 -P "$jobs" -I{} bash -c 'check_one "$1"' _ {}

count=$(find "$work/rsp" -name '*.rsp' | wc -l)
if compgen -G "$work/out/*.failed" >/dev/null; then
  cat "$work"/out/*.failed
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  echo "windows-compile: FAILED" >&2
  exit 1
fi
echo "windows-compile: $count engine sources need nothing for Windows that only MinGW-w64 has ($cxx -E)"
