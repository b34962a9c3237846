#!/usr/bin/env bash
# Builds the demo for 64-bit Windows on Debian 12, with Debian's packages alone:
#   ./scripts/build-windows.sh      ->  build/windows/zetorvin.exe, its DLLs and Resources/
#
# The libraries the engine links (GLFW, FreeType, SPIRV-Cross's C library, SPIRV-Tools) are
# cross-built with MinGW-w64 (cmake/mingw-w64-x86_64.cmake) from Debian 12's source packages, of
# the versions the host build uses, into build/windows-deps/, one folder each with a stamp of
# its source version and build recipe: a later run rebuilds only what is missing or changed.
# SPIRV-Tools is built against the grammar files of the spirv-headers binary package (unpacked,
# not installed). The header-only libraries (Vulkan, GLM, stb) are seen through a folder that
# holds only them, never the rest of /usr/include; vulkan-1.dll's import library is made with
# dlltool from the exports of Wine's vulkan-1.dll. Everything links the MinGW runtime
# statically, so the run folder needs only the system's DLLs, vulkan-1.dll and the three
# library DLLs copied beside the program.
#
# The shaders are compiled by the cross build with the host's glslc (the same SPIR-V files as
# the host build's); the textures, the model and the font are copied from the host build's
# Resources/ (its generators are host programs), which this script builds first.
#
# ZT_BUILD_DIR names the host build folder (build/ by default; configured with the default
# preset when it has no cache yet), ZT_JOBS the parallel jobs (all cores unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${ZT_BUILD_DIR:-build}
jobs=${ZT_JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64-x86_64.cmake

say() { echo "build-windows: $*"; }
fail() {
  echo "build-windows: $*" >&2
  exit 1
}

./scripts/setup.sh >/dev/null

# The host build: its generated assets go into the Windows run folder.
if [ ! -f "$build/CMakeCache.txt" ]; then
  [ "$build" = build ] || fail "no configured host build in $build/"
  cmake --preset default >/dev/null
fi
cmake --build "$build" -j "$jobs" --target zetorvin_assets >/dev/null
build=$(cd "$build" && pwd)
deps=$build/windows-deps
out=$build/windows
mkdir -p "$deps"

# Source version of the Debian package that the host build links, by one of its binaries.
source_version() {
  dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || fail "$1 is not installed (scripts/setup.sh)"
}

# build_dep <name> <source package> <version> <targets|-> [cmake options ...]
# Cross-builds one source package into $deps/<name>/install, unless its stamp already names this
# version and recipe. <targets> ("a b", or - for all) limits the build to the libraries needed;
# then only the install rules of the folders that hold them run (listed in $install_dirs).
# $recipe_extra names what else the build depends on.
install_dirs=""
recipe_extra=""
build_dep() {
  local name=$1 package=$2 version=$3 targets=$4
  shift 4
  local dir=$deps/$name
  local recipe
  recipe=$( (printf '%s\n' "$package" "$version" "$targets" "$install_dirs" "$recipe_extra" "$@" && cat "$toolchain") | sha256sum | cut -c1-16)
  if [ -f "$dir/stamp" ] && [ "$(cat "$dir/stamp")" = "$version $recipe" ]; then
    say "$name $version (cached)"
    return
  fi
  say "$name $version: building"
  local started=$SECONDS
  rm -rf "$dir"
  mkdir -p "$dir/src"
  local log=$dir/build.log
  # The installed version's source, or else (when the archive has moved on to a newer update
  # of Debian 12) the newest one of Debian 12's suites.
  local wanted
  for wanted in "$package=$version" "$package/bookworm-security" "$package/bookworm-updates" "$package/bookworm"; do
    rm -rf "$dir/src" && mkdir -p "$dir/src"
    (cd "$dir/src" && apt-get source --download-only "$wanted") >>"$log" 2>&1 && break
    wanted=""
  done
  if [ -z "$wanted" ]; then
    cat "$log" >&2
    fail "cannot download the source package $package $version (is its deb-src entry there? scripts/setup.sh)"
  fi
  [ "$wanted" = "$package=$version" ] ||
    say "$name: the source of $version is not in the archive; built from $(basename "$dir"/src/*.dsc .dsc)"
  dpkg-source --no-check -x "$dir"/src/*.dsc "$dir/src/tree" >>"$log" 2>&1 || {
    cat "$log" >&2
    fail "cannot unpack $package $version"
  }
  local build_args=()
  [ "$targets" = - ] || read -ra build_args <<<"--target $targets"
  if ! cmake -S "$dir/src/tree" -B "$dir/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dir/install" "$@" >>"$log" 2>&1 ||
    ! cmake --build "$dir/build" -j "$jobs" "${build_args[@]}" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "$name: the cross build failed (log: $log)"
  fi
  if [ "$targets" = - ]; then
    cmake --install "$dir/build" >>"$log" 2>&1 || fail "$name: install failed (log: $log)"
  else
    local sub
    for sub in $install_dirs; do
      cmake -DCMAKE_INSTALL_LOCAL_ONLY=ON -P "$dir/build/$sub/cmake_install.cmake" >>"$log" 2>&1 ||
        fail "$name: install failed (log: $log)"
    done
  fi
  rm -rf "$dir/src" "$dir/build"
  echo "$version $recipe" >"$dir/stamp"
  say "$name $version: built in $((SECONDS - started)) s"
}

glfw_version=$(source_version libglfw3-dev)
freetype_version=$(source_version libfreetype-dev)
spirv_cross_version=$(source_version libspirv-cross-c-shared-dev)
spirv_tools_version=$(source_version spirv-tools)

# SPIRV-Tools generates its tables from the SPIR-V grammar: the header package's files,
# unpacked into the cache.
headers_version=$(apt-cache policy spirv-headers | sed -n 's/^ *Candidate: //p')
if [ -z "$headers_version" ] || [ "$headers_version" = "(none)" ]; then
  fail "apt knows no spirv-headers package"
fi
if [ ! -f "$deps/spirv-headers/stamp" ] || [ "$(cat "$deps/spirv-headers/stamp")" != "$headers_version" ]; then
  rm -rf "$deps/spirv-headers"
  mkdir -p "$deps/spirv-headers/deb"
  (cd "$deps/spirv-headers/deb" && apt-get download "spirv-headers=$headers_version") >/dev/null 2>&1 ||
    fail "cannot download spirv-headers $headers_version"
  dpkg -x "$deps"/spirv-headers/deb/*.deb "$deps/spirv-headers/root"
  rm -rf "$deps/spirv-headers/deb"
  echo "$headers_version" >"$deps/spirv-headers/stamp"
fi

build_dep glfw glfw3 "$glfw_version" - \
  -DBUILD_SHARED_LIBS=ON -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
# FreeType reads the UI font alone: no compressed or embedded-bitmap formats, no shaping.
build_dep freetype freetype "$freetype_version" - \
  -DBUILD_SHARED_LIBS=ON -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build_dep spirv-cross spirv-cross "$spirv_cross_version" - \
  -DSPIRV_CROSS_SHARED=ON -DSPIRV_CROSS_STATIC=OFF -DSPIRV_CROSS_CLI=OFF \
  -DSPIRV_CROSS_ENABLE_TESTS=OFF
# The static library alone (the engine links SPIRV-Tools-static): no optimiser, tools or tests.
install_dirs=". source"
recipe_extra="spirv-headers $headers_version"
build_dep spirv-tools spirv-tools "$spirv_tools_version" "SPIRV-Tools-static spirv-tools-pkg-config" \
  -DBUILD_SHARED_LIBS=OFF -DSPIRV_SKIP_TESTS=ON -DSPIRV_SKIP_EXECUTABLES=ON -DSPIRV_WERROR=OFF \
  -DSPIRV-Headers_SOURCE_DIR="$deps/spirv-headers/root/usr" -DPYTHON_EXECUTABLE=/usr/bin/python3
install_dirs=""
recipe_extra=""

# The header-only libraries, each folder alone, GLM's package file beside them (it finds its
# headers relative to itself), and an import library of vulkan-1.dll.
# Made afresh each time; kept only when it differs, so that an unchanged one relinks nothing.
system=$deps/system.new
rm -rf "$system"
mkdir -p "$system/include" "$system/share/cmake" "$system/lib"
for dir in vulkan vk_video glm stb; do
  [ -d "/usr/include/$dir" ] || fail "/usr/include/$dir is missing (scripts/setup.sh)"
  ln -s "/usr/include/$dir" "$system/include/$dir"
done
cp -r /usr/share/cmake/glm "$system/share/cmake/glm"
# The import library names the functions of Wine's own vulkan-1.dll, the one that the run
# under Wine loads; the Vulkan loader of a Windows system exports the same core and window
# system functions.
vulkan_dll=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/vulkan-1.dll
[ -f "$vulkan_dll" ] || fail "$vulkan_dll is missing (wine64: scripts/setup.sh)"
{
  printf 'LIBRARY vulkan-1.dll\nEXPORTS\n'
  x86_64-w64-mingw32-objdump -p "$vulkan_dll" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] \(vk[A-Za-z0-9_]*\)$/\1/p'
} >"$system/lib/vulkan-1.def"
grep -qx vkCreateInstance "$system/lib/vulkan-1.def" || fail "no Vulkan functions in the exports of $vulkan_dll"
x86_64-w64-mingw32-dlltool -d "$system/lib/vulkan-1.def" -l "$system/lib/libvulkan-1.a"
if diff -r --no-dereference "$system" "$deps/system" >/dev/null 2>&1; then
  rm -rf "$system"
else
  rm -rf "$deps/system"
  mv "$system" "$deps/system"
fi
system=$deps/system

# The engine and the demo. The run folder is the cross build's folder, as on Linux.
roots="$system;$deps/glfw/install;$deps/freetype/install;$deps/spirv-cross/install;$deps/spirv-tools/install"
started=$SECONDS
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_FIND_ROOT_PATH="$roots" \
  -DZETORVIN_HOST_RESOURCES="$build/Resources" >"$out.configure.log" 2>&1 || {
  cat "$out.configure.log" >&2
  fail "the engine's cross build could not be configured"
}
# The engine's own code builds without a warning for Windows too (a warm build recompiles
# nothing and so shows none).
cmake --build "$out" -j "$jobs" --target zetorvin | tee "$out.build.log"
if grep -E "^$root/(renderer|window|catalogue|scene)/[^ ]*: warning:" "$out.build.log"; then
  fail "the engine's code has warnings in the Windows build (above)"
fi
for dll in "$deps"/glfw/install/bin/*.dll "$deps"/freetype/install/bin/*.dll "$deps"/spirv-cross/install/bin/*.dll; do
  cp "$dll" "$out/"
done
say "$out/zetorvin.exe ($((SECONDS - started)) s), beside it: $(find "$out" -maxdepth 1 -name '*.dll' -printf '%f\n' | sort | tr '\n' ' ')"
