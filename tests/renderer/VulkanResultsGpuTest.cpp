// Vulkan calls that fail as a driver's may (out of memory, a lost device): each failure raises a
// message naming the call and what went wrong, instead of being passed over, and nothing is left
// half made. The failures come from the test's stand-in for the loader's functions, so the device
// itself is never used wrongly and the validation layer watches every case.
#include "GpuFixture.hpp"
#include "VulkanSpy.hpp"

#include "AssetCatalogue.hpp"
#include "ClearedFrame.hpp"
#include "LiveObjects.hpp"
#include "PassIds.hpp"
#include "RenderTargetInfo.hpp"
#include "UniformUpload.hpp"
#include "ZeBuffer.hpp"
#include "ZeQuery.hpp"
#include "ZeRenderer.hpp"
#include "ZeTexture.hpp"

#include <functional>
#include <memory>
#include <string>

namespace
{
using namespace Zetorvin;
namespace VulkanSpy = ZetorvinTest::VulkanSpy;

// What a case builds before the call starts failing; it is released after the failure.
struct Scene
{
    std::unique_ptr<ZeRenderer> renderer;
};

struct FailureCase
{
    const char* call;
    VkResult result;
    // Before the call fails (may be empty).
    std::function<void(ZeDevice&, WindowSettings&, Scene&)> arrange;
    // Meets the failure.
    std::function<void(ZeDevice&, Scene&)> act;
    const char* message;
};

void MakeRenderer(ZeDevice& device, WindowSettings& settings, Scene& scene)
{
    scene.renderer = std::make_unique<ZeRenderer>(settings, device, VkExtent2D{1024, 1024});
}

// One whole frame with nothing drawn, so that every pass has run and written its timestamps.
void RenderFrame(ZeRenderer& renderer)
{
    ASSERT_TRUE(renderer.BeginFrame());
    RecordClearedFrame(renderer);
    renderer.EndFrame();
}

void BeginFrameAndRecord(ZeDevice& device, WindowSettings& settings, Scene& scene)
{
    MakeRenderer(device, settings, scene);
    ASSERT_TRUE(scene.renderer->BeginFrame());
    RecordClearedFrame(*scene.renderer);
}

// A resized window re-creates the swap chain at the frame's end, once the device is idle.
void RecordAndResize(ZeDevice& device, WindowSettings& settings, Scene& scene)
{
    BeginFrameAndRecord(device, settings, scene);
    settings.framebufferResized = true;
}

void RendererAfterAFrame(ZeDevice& device, WindowSettings& settings, Scene& scene)
{
    MakeRenderer(device, settings, scene);
    RenderFrame(*scene.renderer);
}

void BeginTheFrame(ZeDevice&, Scene& scene)
{
    scene.renderer->BeginFrame();
}

void EndTheFrame(ZeDevice&, Scene& scene)
{
    scene.renderer->EndFrame();
}

void RecreateTheSwapChain(ZeDevice&, Scene& scene)
{
    scene.renderer->RecreationSequence();
}

void ReadTheMainPassTime(ZeDevice&, Scene& scene)
{
    scene.renderer->GetQueryTimeMs(scene.renderer->queries.at(MainPass)->start, kWholePair);
}

// A render target of its own: made, cleared and moved for sampling through one-time commands.
void UploadTexture(ZeDevice& device, Scene&)
{
    RenderTargetInfo target{64, 64, 4, AssetCatalogue::mainTarget};
    CreateRenderTargetTexture(device, target);
}

void UploadUniforms(ZeDevice& device, Scene&)
{
    UniformSet set;
    CreateUniformBuffers(set, device, 64);
    const std::array<float, 16> block{};
    UploadUniformBlock(*set.at(0), block);
}

class VulkanResults : public ZetorvinTest::GpuTest
{
protected:
    void TearDown() override
    {
        VulkanSpy::RestoreCalls();
        GpuTest::TearDown();
    }
};

TEST_F(VulkanResults, AFailedCallRaisesItsNameAndLeavesNothingBehind)
{
    const FailureCase cases[] = {
        {"vkAllocateCommandBuffers", VK_ERROR_OUT_OF_HOST_MEMORY, nullptr, UploadTexture,
         "ZETORVIN ERROR::vkAllocateCommandBuffers failed: out of host memory (VK_ERROR_OUT_OF_HOST_MEMORY)"},
        {"vkEndCommandBuffer", VK_ERROR_OUT_OF_DEVICE_MEMORY, nullptr, UploadTexture,
         "ZETORVIN ERROR::vkEndCommandBuffer failed: out of device memory (VK_ERROR_OUT_OF_DEVICE_MEMORY)"},
        {"vkQueueWaitIdle", VK_ERROR_DEVICE_LOST, nullptr, UploadTexture,
         "ZETORVIN ERROR::vkQueueWaitIdle failed: device lost (VK_ERROR_DEVICE_LOST)"},
        {"vkBindBufferMemory", VK_ERROR_OUT_OF_DEVICE_MEMORY, nullptr, UploadUniforms,
         "ZETORVIN ERROR::vkBindBufferMemory failed: out of device memory (VK_ERROR_OUT_OF_DEVICE_MEMORY)"},
        {"vkFlushMappedMemoryRanges", VK_ERROR_OUT_OF_HOST_MEMORY, nullptr, UploadUniforms,
         "ZETORVIN ERROR::vkFlushMappedMemoryRanges failed: out of host memory "
         "(VK_ERROR_OUT_OF_HOST_MEMORY)"},
        {"vkResetCommandBuffer", VK_ERROR_OUT_OF_DEVICE_MEMORY, MakeRenderer, BeginTheFrame,
         "ZETORVIN ERROR::vkResetCommandBuffer failed: out of device memory (VK_ERROR_OUT_OF_DEVICE_MEMORY)"},
        {"vkWaitForFences", VK_ERROR_DEVICE_LOST, BeginFrameAndRecord, EndTheFrame,
         "ZETORVIN ERROR::vkWaitForFences failed: device lost (VK_ERROR_DEVICE_LOST)"},
        {"vkResetFences", VK_ERROR_DEVICE_LOST, BeginFrameAndRecord, EndTheFrame,
         "ZETORVIN ERROR::vkResetFences failed: device lost (VK_ERROR_DEVICE_LOST)"},
        {"vkDeviceWaitIdle", VK_ERROR_DEVICE_LOST, RecordAndResize, EndTheFrame,
         "ZETORVIN ERROR::vkDeviceWaitIdle failed: device lost (VK_ERROR_DEVICE_LOST)"},
        {"vkGetSwapchainImagesKHR", VK_ERROR_OUT_OF_HOST_MEMORY, MakeRenderer, RecreateTheSwapChain,
         "ZETORVIN ERROR::vkGetSwapchainImagesKHR failed: out of host memory (VK_ERROR_OUT_OF_HOST_MEMORY)"},
        {"vkGetQueryPoolResults", VK_ERROR_DEVICE_LOST, RendererAfterAFrame, ReadTheMainPassTime,
         "ZETORVIN ERROR::vkGetQueryPoolResults failed: device lost (VK_ERROR_DEVICE_LOST)"},
    };

    for (const FailureCase& failure : cases)
    {
        SCOPED_TRACE(failure.call);
        const int64_t buffers = LiveObjectCount(LiveKind::Buffer);
        const int64_t textures = LiveObjectCount(LiveKind::Texture);
        {
            Scene scene;
            if (failure.arrange)
                failure.arrange(Device(), Settings(), scene);
            ASSERT_FALSE(HasFailure());

            VulkanSpy::FailCall(failure.call, failure.result);
            std::string raised = "(nothing raised)";
            try
            {
                failure.act(Device(), scene);
            }
            catch (const std::exception& error)
            {
                raised = error.what();
            }
            EXPECT_EQ(raised, failure.message);
            EXPECT_GE(VulkanSpy::RefusedCalls(failure.call), 1u);
            VulkanSpy::RestoreCalls();
            ASSERT_EQ(vkDeviceWaitIdle(Device().device), VK_SUCCESS);
        }
        EXPECT_EQ(LiveObjectCount(LiveKind::Buffer), buffers) << "a buffer was left behind";
        EXPECT_EQ(LiveObjectCount(LiveKind::Texture), textures) << "a texture was left behind";
    }
}

// A renderer whose frame failed on a lost device goes without raising from its destructor, even
// while the device keeps failing every wait.
TEST_F(VulkanResults, ARendererGoesQuietlyOnALostDevice)
{
    auto renderer = std::make_unique<ZeRenderer>(Settings(), Device(), VkExtent2D{1024, 1024});
    RenderFrame(*renderer);
    ASSERT_EQ(vkDeviceWaitIdle(Device().device), VK_SUCCESS);
    VulkanSpy::FailCall("vkResetFences", VK_ERROR_DEVICE_LOST);
    VulkanSpy::FailCall("vkDeviceWaitIdle", VK_ERROR_DEVICE_LOST);
    ASSERT_TRUE(renderer->BeginFrame());
    RecordClearedFrame(*renderer);
    EXPECT_THROW(renderer->EndFrame(), std::runtime_error);
    renderer.reset();
    EXPECT_GE(VulkanSpy::RefusedCalls("vkDeviceWaitIdle"), 1u) << "the destructor waits for the device";
}

} // namespace
