#!/usr/bin/env bash
# The frame-cycle, swap-chain, main-loop and end-to-end tests (the whole demo and its resize
# soak among them) once more with the validation layer's
# synchronisation checks on: hazards between passes and between frames fail them. (The bloom
# test records the whole chain into one command buffer, which the real frame never does, so it
# is left to the ordinary run.)
set -euo pipefail
cd "$(dirname "$0")/../../build"
ZT_SYNC_VALIDATION=1 ctest -j8 --output-on-failure \
  -R '^(RendererGpu|SwapChain|StartupE2e|DeviceContext|Buffers|MainLoop|DemoE2e|ResizeSoakE2e)\.|^DemoRunE2e\.Reference'
