#pragma once

#include "VirtualTextureZeponent.hpp"

#include <vector>

namespace Zetorvin
{

class FeedbackHandOver;
class ZeCamera;

// What the frames of one run share: Run's locals, borrowed, and the page-rendering state. Run
// makes one before its loop; ZetorvinApp::RecordFrame records each frame with it.
struct RunState
{
    ZeCamera& camera;
    VirtualTextureZeponent& component;
    FeedbackHandOver& handOver;
    bool atlasReplaced = false;         // the atlas was re-created: every resident page again
    std::vector<PageRef> pagesToRender; // storage kept between frames
};

} // namespace Zetorvin
