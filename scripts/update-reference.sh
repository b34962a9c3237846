#!/usr/bin/env bash
# Rebuilds the demo and regenerates tests/reference/demo.png, the picture that the reference
# test (DemoRunE2e.ReferencePictureMatchesTheCommittedOne) compares the demo's frame with. Use
# it only after an intended change to a shader, the model, a texture or the frame: look at the
# new picture, then commit it together with that change. The picture is made as CI makes it:
# lavapipe under a private Xvfb, the window at its default size.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
reference=$(pwd)/tests/reference/demo.png
mkdir -p "$(dirname "$reference")"
# Lavapipe even where a hardware driver is installed: the reference is lavapipe's picture.
icd=$(ls /usr/share/vulkan/icd.d/lvp_icd*.json 2>/dev/null | head -n 1 || true)
(
  cd build
  ../tests/run-with-xvfb.sh env ${icd:+VK_DRIVER_FILES="$icd"} ZETORVIN_REFERENCE="$reference.new" \
    ./zetorvin >/dev/null
)
mv "$reference.new" "$reference"
echo "wrote $reference"
