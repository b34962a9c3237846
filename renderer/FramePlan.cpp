#include "FramePlan.hpp"

#include "AssetCatalogue.hpp"

namespace Zetorvin
{

std::optional<PassWait> GetPassWait(uint32_t passId)
{
    constexpr VkPipelineStageFlags fragment = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    constexpr VkPipelineStageFlags colorOut = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    switch (passId)
    {
    case 1:
        return PassWait{4, false, false, fragment, false};
    case 2:
        return PassWait{16, false, false, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, true};
    case 3:
        return PassWait{9, false, true, colorOut, false};
    case 4:
        return PassWait{2, false, false, fragment, false};
    case 5:
        return PassWait{12, false, false, colorOut, false};
    case 6:
        return PassWait{5, false, false, colorOut, false};
    case 7:
        return PassWait{6, false, false, colorOut, false};
    case 8:
        return PassWait{7, false, false, colorOut, false};
    case 9:
        return PassWait{10, false, false, colorOut, false};
    case 10:
        return PassWait{11, false, false, colorOut, false};
    case 11:
        return PassWait{8, false, false, colorOut, false};
    case 12:
        return PassWait{13, false, false, fragment, false};
    case 13:
        return PassWait{1, false, false, VK_PIPELINE_STAGE_TRANSFER_BIT, false};
    case 14:
        return PassWait{3, false, false, colorOut, false};
    case 15:
        return PassWait{0, true, false, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, false};
    case 16:
        return PassWait{15, false, false, colorOut, false};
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
        return {swapChainColor, swapChainDepth};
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
