// The catalogue's render-target entries on the real device: every format the swap chain makes a
// pass-output attachment in, and every format a render pass takes, can be made on this device
// with the usage its kind asks for.
#include "GpuFixture.hpp"

#include "FramePlan.hpp"
#include "PassIds.hpp"
#include "SwapChainRules.hpp"
#include "TextureRules.hpp"
#include "ZeDevice.hpp"
#include "ZeSwapChain.hpp"

using namespace Zetorvin;

class CatalogueFormats : public ZetorvinTest::GpuTest
{
protected:
    // Every image checked here uses optimal tiling, so the linear and buffer features of the
    // format are of no interest.
    VkFormatFeatureFlags OptimalFeatures(VkFormat format)
    {
        VkFormatProperties properties{};
        vkGetPhysicalDeviceFormatProperties(Device().physicalDevice, format, &properties);
        return properties.optimalTilingFeatures;
    }
};

TEST_F(CatalogueFormats, EveryAttachmentAndRenderPassFormatIsOneTheDeviceSupports)
{
    // The colour and depth formats come from a live swap chain and not from constants, so the
    // loops test what this device and surface really give.
    const ZeSwapChain chain(Device(), {800, 600}, {1920, 1080}, {4096, 4096});
    const AttachmentExtents extents{chain.renderExtent, chain.shadowExtent, chain.swapChainExtent};
    // Both ends are included: the last id is an attachment too.
    for (uint32_t id = FirstAttachmentId; id <= LastAttachmentId; ++id)
    {
        const RenderTargetInfo description =
            DescribeAttachment(id, extents, chain.colorFormat, chain.depthFormat);
        SCOPED_TRACE(testing::Message() << "attachment " << id << " (" << description.info.name << ")");
        const std::optional<TextureKindUsage> kind = UsageForKind(description.info.kind);
        // Fatal, because the lines below dereference the optional.
        ASSERT_TRUE(kind);
        const VkFormat format = ResolveFormat(description.info, *kind);
        const bool depth = kind->aspectMask == VK_IMAGE_ASPECT_DEPTH_BIT;
        // Every attachment must be readable in a shader as well as writable in a pass; the aspect
        // decides which attachment feature is asked for.
        const VkFormatFeatureFlags needed =
            VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT |
            (depth ? VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT);
        if (id == SwapChainImageAttachment)
        {
            // Not made, only viewed: the swap chain's own images, in the surface's format.
            EXPECT_EQ(format, chain.colorFormat);
            continue;
        }
        // Masking first lets the device offer more than is needed, while a single missing bit
        // still fails.
        EXPECT_EQ(OptimalFeatures(format) & needed, needed) << "format " << format;
        VkImageFormatProperties limits{};
        ASSERT_EQ(vkGetPhysicalDeviceImageFormatProperties(Device().physicalDevice, format, kind->imageType,
                                                           VK_IMAGE_TILING_OPTIMAL, kind->usage,
                                                           kind->createFlags, &limits),
                  VK_SUCCESS)
            << "format " << format << " with the usage of kind " << description.info.kind;
        // A format may support the usage only up to a certain size, so the catalogue's own extent
        // has to fit as well.
        EXPECT_GE(limits.maxExtent.width, description.width);
        EXPECT_GE(limits.maxExtent.height, description.height);
    }

    for (uint32_t pass : RenderPassIds)
    {
        SCOPED_TRACE(testing::Message() << "pass " << pass);
        const PassFormats formats = GetPassFormats(pass, chain.colorFormat, chain.depthFormat);
        // An undefined format means the pass has no attachment of that sort, so there is nothing
        // to ask the device.
        if (formats.color != VK_FORMAT_UNDEFINED)
        {
            EXPECT_TRUE(OptimalFeatures(formats.color) & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT)
                << formats.color;
        }
        if (formats.depth != VK_FORMAT_UNDEFINED)
        {
            EXPECT_TRUE(OptimalFeatures(formats.depth) & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT)
                << formats.depth;
        }
    }
}
