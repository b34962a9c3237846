#pragma once

#include <cstdint>

namespace Zetorvin
{

class ZeRenderer;

// Records every pass of the frame in submission order with nothing drawn: the drawing passes
// begin and end their render passes (so their attachments are cleared), the passes without one
// record their timestamps, and the copy pass hands the main targets back to the sorted pass.
// A test aid: renderer-level tests and the frame benchmark's baseline; the demo never records it.
void RecordClearedFrame(ZeRenderer& renderer);
// One pass of that frame.
void RecordClearedPass(ZeRenderer& renderer, uint32_t pass);

} // namespace Zetorvin
