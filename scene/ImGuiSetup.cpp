/*
 * Fills the Dear ImGui Vulkan backend's start-up description from existing device handles, for
 * drawing in the first subpass of a single-sampled render pass.
 */
#include "ImGuiSetup.hpp"

namespace Zetorvin
{

ImGui_ImplVulkan_InitInfo MakeImGuiInitInfo(const ImGuiTarget& target)
{
    ImGui_ImplVulkan_InitInfo info{};
    info.ApiVersion = VK_API_VERSION_1_2;
    info.Instance = target.instance;
    info.PhysicalDevice = target.physicalDevice;
    info.Device = target.device;
    info.QueueFamily = target.graphicsFamily;
    info.Queue = target.graphicsQueue;
    // A null pool together with a pool size makes the backend create and own its descriptor pool.
    info.DescriptorPool = VK_NULL_HANDLE;
    info.DescriptorPoolSize = kImGuiDescriptorPoolSize;
    info.RenderPass = target.renderPass;
    info.MinImageCount = kImGuiFramesInFlight;
    info.ImageCount = kImGuiFramesInFlight;
    info.MSAASamples = VK_SAMPLE_COUNT_1_BIT;
    info.Subpass = 0;
    info.UseDynamicRendering = false;
    return info;
}

} // namespace Zetorvin
