#include "FramePlan.hpp"

#include "AssetCatalogue.hpp"

namespace Zetorvin
{

std::optional<PassWait> GetPassWait(uint32_t passId)
{
    // Each pass waits at the stage where it first touches what its predecessor wrote: the bloom
    // chain and the final post-process sample the previous target in their fragment shaders,
    // the copy and read-back passes read theirs by transfer, the UI pass loads the final image
    // as its colour attachment. The acquired image is first written as a colour attachment.
    constexpr VkPipelineStageFlags fragment = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    constexpr VkPipelineStageFlags colorOut = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    constexpr VkPipelineStageFlags transfer = VK_PIPELINE_STAGE_TRANSFER_BIT;
    constexpr VkPipelineStageFlags top = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
    const auto after = [](uint32_t predecessor, VkPipelineStageFlags stage)
    { return PassWait{predecessor, false, false, stage, false, 0}; };
    switch (passId)
    {
    case 1:
        return after(4, fragment);
    case 2:
        return PassWait{16, false, false, top, true, 0};
    case 3:
        return PassWait{9, false, true, fragment, false, colorOut};
    case 4:
        return after(2, fragment);
    case 5:
        return after(12, fragment);
    case 6:
        return after(5, fragment);
    case 7:
        return after(6, fragment);
    case 8:
        return after(7, fragment);
    case 9:
        return after(10, fragment);
    case 10:
        return after(11, fragment);
    case 11:
        return after(8, fragment);
    case 12:
        return after(13, fragment);
    case 13:
        return after(1, transfer);
    case 14:
        return after(3, colorOut);
    case 15:
        return PassWait{0, true, false, top, false, 0};
    case 16:
        return after(15, transfer);
    default:
        return std::nullopt;
    }
}

PassDraw GetPassDraw(uint32_t passId)
{
    PassDraw d;
    switch (passId)
    {
    case 1:
        d = {true, 1, PassExtent::Render, 0, 2, true};
        break;
    case 3:
        d = {true, 3, PassExtent::SwapChain, 0, 1, false};
        break;
    case 4:
        d = {true, 4, PassExtent::Shadow, 0, 0, true};
        break;
    case 5:
    case 6:
    case 7:
    case 8:
        d = {true, passId, PassExtent::Render, passId - 4, 1, false};
        break;
    // The upsampling passes draw into the targets of the matching downsampling pass.
    case 9:
    case 10:
    case 11:
        d = {true, passId - 4, PassExtent::Render, passId - 8, 1, false};
        break;
    case 12:
        d = {true, 12, PassExtent::Render, 0, 0, false};
        break;
    case 14:
        d = {true, 3, PassExtent::SwapChain, 0, 0, false};
        break;
    case 15:
        d = {true, 15, PassExtent::Render, 4, 1, false};
        break;
    default:
        break; // 2, 13, 16 record without a render pass
    }
    return d;
}

VkExtent2D ResolvePassExtent(const PassDraw& draw, VkExtent2D renderExtent, VkExtent2D swapChainExtent,
                             VkExtent2D shadowExtent)
{
    switch (draw.extent)
    {
    case PassExtent::Render:
        return {renderExtent.width >> draw.shift, renderExtent.height >> draw.shift};
    case PassExtent::SwapChain:
        return swapChainExtent;
    case PassExtent::Shadow:
        return shadowExtent;
    case PassExtent::None:
        break;
    }
    return {0, 0};
}

PassFormats GetPassFormats(uint32_t passId, VkFormat swapChainColor, VkFormat swapChainDepth)
{
    switch (passId)
    {
    case 1:
    case 12:
        return {static_cast<VkFormat>(AssetCatalogue::mainTarget.format), swapChainDepth};
    case 3:
    case 14:
        return {swapChainColor, VK_FORMAT_UNDEFINED};
    case 4:
        return {VK_FORMAT_UNDEFINED, static_cast<VkFormat>(AssetCatalogue::shadowTarget.format)};
    case 15:
        return {static_cast<VkFormat>(AssetCatalogue::visibilityTarget.format), VK_FORMAT_UNDEFINED};
    default:
        return {static_cast<VkFormat>(AssetCatalogue::postProcessTarget.format), VK_FORMAT_UNDEFINED};
    }
}

} // namespace Zetorvin
