#include "GpuFixture.hpp"

#include "FramePlan.hpp"
#include "PassIds.hpp"
#include "SwapChainRules.hpp"
#include "ZeRenderPass.hpp"

#include <memory>
#include <unordered_map>

using namespace Zetorvin;

class RenderPasses : public ZetorvinTest::GpuTest
{
};

// The thirteen drawing passes, with lavapipe's colour format and both the frame's depth format
// and its fall-backs, are accepted by the driver and the validation layer.
TEST_F(RenderPasses, EveryDrawingPassIsBuilt)
{
    for (VkFormat depth : {VK_FORMAT_D32_SFLOAT, VK_FORMAT_D32_SFLOAT_S8_UINT})
    {
        std::unordered_map<uint32_t, std::shared_ptr<ZeRenderPass>> passes;
        for (uint32_t passId : RenderPassIds)
        {
            const PassFormats formats = GetPassFormats(passId, VK_FORMAT_B8G8R8A8_SRGB, depth);
            passes[passId] = std::make_shared<ZeRenderPass>(Device(), formats.color, formats.depth, passId);
            EXPECT_NE(passes[passId]->renderPass, VK_NULL_HANDLE) << "pass " << passId;
            EXPECT_EQ(passes[passId]->colorFormat, formats.color);
            EXPECT_EQ(passes[passId]->depthFormat, formats.depth);
        }
        EXPECT_EQ(passes.size(), 13u);
    }
}

// A pass number outside the table still yields a usable (colour) render pass.
TEST_F(RenderPasses, UnknownPassGetsAColourPass)
{
    ZeRenderPass pass(Device(), VK_FORMAT_R8G8B8A8_SRGB, VK_FORMAT_UNDEFINED, 16);
    EXPECT_NE(pass.renderPass, VK_NULL_HANDLE);
}
