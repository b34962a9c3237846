#!/usr/bin/env bash
# Installs everything the engine, its demo and its tests need on Debian 12, and fetches the
# Dear ImGui 1.92 source into third_party/. Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

packages=(
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev
  libvulkan-dev vulkan-tools vulkan-validationlayers glslc
  libglfw3-dev libglm-dev libstb-dev
  spirv-tools libspirv-cross-c-shared-dev libfreetype-dev
  fonts-inter fonts-dejavu-core
  xvfb xdotool x11-apps imagemagick
  libgtest-dev googletest
  libassimp-dev
  dpkg-dev
  # the Windows build and its run under Wine (scripts/build-windows.sh,
  # scripts/tests.d/windows-wine.sh): the cross compiler, Wine 8 with its Vulkan bridge (whose
  # vulkan-1.dll the build takes its import library from), SPIRV-Tools' code generators
  g++-mingw-w64-x86-64-posix
  wine64 python3
)

# Mesa from bookworm-backports: the bookworm lavapipe reports 128 bytes of push constants,
# the engine needs 176.
backports=/etc/apt/sources.list.d/zetorvin-backports.sources
# ImGui 1.92 exists in Debian only as the source package of the unstable suite; a deb-src
# entry fetches sources only and never changes which binaries get installed.
unstable_src=/etc/apt/sources.list.d/zetorvin-unstable-src.sources
# The Windows build cross-compiles GLFW, FreeType, SPIRV-Cross and SPIRV-Tools from Debian 12's
# own source packages: sources only, like the entry above.
bookworm_src=/etc/apt/sources.list.d/zetorvin-bookworm-src.sources

need_update=0
if [ ! -f "$backports" ]; then
  printf 'Types: deb\nURIs: http://deb.debian.org/debian\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    | $SUDO tee "$backports" >/dev/null
  need_update=1
fi
if [ ! -f "$unstable_src" ]; then
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: unstable\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    | $SUDO tee "$unstable_src" >/dev/null
  need_update=1
fi
if [ ! -f "$bookworm_src" ]; then
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\nTypes: deb-src\nURIs: http://deb.debian.org/debian-security\nSuites: bookworm-security\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    | $SUDO tee "$bookworm_src" >/dev/null
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

mesa_ok=0
mesa_version=$(dpkg-query -W -f='${Version}' mesa-vulkan-drivers 2>/dev/null || true)
if [ -n "$mesa_version" ] && dpkg --compare-versions "$mesa_version" ge 23; then mesa_ok=1; fi

if [ ${#missing[@]} -gt 0 ] || [ $mesa_ok -eq 0 ] || [ $need_update -eq 1 ]; then
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ $mesa_ok -eq 0 ]; then
  $SUDO apt-get install -y -qq --no-install-recommends -t bookworm-backports mesa-vulkan-drivers
fi

# Dear ImGui source, unpacked once into third_party/imgui.
if [ ! -f third_party/imgui/imgui.h ]; then
  mkdir -p third_party/imgui-src
  (cd third_party/imgui-src && apt-get source --download-only imgui/unstable >/dev/null)
  orig=$(ls third_party/imgui-src/imgui_*.orig.tar.* | head -n 1)
  rm -rf third_party/imgui.tmp && mkdir -p third_party/imgui.tmp
  tar -xf "$orig" -C third_party/imgui.tmp
  top=$(find third_party/imgui.tmp -name imgui.h -path '*imgui*' -printf '%h\n' | head -n 1)
  rm -rf third_party/imgui && mv "$top" third_party/imgui
  rm -rf third_party/imgui.tmp third_party/imgui-src
fi
echo "setup: done (ImGui $(grep -m1 '#define IMGUI_VERSION ' third_party/imgui/imgui.h | cut -d'"' -f2))"
