/*
 * Walks the renderer's frame order and records each pass without a draw, choosing by pass between
 * bare timestamps, the copy, and an empty render pass.
 */
#include "ClearedFrame.hpp"

#include "FramePlan.hpp"
#include "ZeRenderer.hpp"

namespace Zetorvin
{

void RecordClearedPass(ZeRenderer& renderer, uint32_t pass)
{
    switch (pass)
    {
    case ComputePass:
    case ReadBackPass:
        renderer.WriteTimestamp(pass, false);
        renderer.WriteTimestamp(pass, true);
        break;
    case CopyPass:
        renderer.CopyMainColorAndDepth(VK_NULL_HANDLE, VK_NULL_HANDLE, 1);
        break;
    default:
        // Even with no draw between begin and end, the attachments' load and store operations take
        // place.
        renderer.BeginRenderPass(pass);
        renderer.WriteTimestamp(pass, true);
        vkCmdEndRenderPass(renderer.GetCommandBuffer(pass));
    }
}

void RecordClearedFrame(ZeRenderer& renderer)
{
    for (uint32_t pass : renderer.frameOrder)
        RecordClearedPass(renderer, pass);
}

} // namespace Zetorvin
