#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

#include "DeviceRules.hpp"

namespace Zetorvin
{

struct WindowSettings;

struct SwapChainSupportDetails
{
    VkSurfaceCapabilitiesKHR capabilities{};
    std::vector<VkSurfaceFormatKHR> formats;
    std::vector<VkPresentModeKHR> presentModes;
};

// Queue kinds of a one-time submission.
enum QueueKind : uint32_t
{
    GraphicsQueueKind = 1,
    ComputeQueueKind = 2,
};

// The Vulkan device context: instance, window surface, chosen GPU, logical device, queues and
// the one command pool. Every GPU object borrows it; it is made once and is not copyable.
class ZeDevice
{
public:
    explicit ZeDevice(WindowSettings& windowSettings);
    ~ZeDevice();
    ZeDevice(const ZeDevice&) = delete;
    ZeDevice& operator=(const ZeDevice&) = delete;

    QueueFamilyIndices FindQueueFamilies(VkPhysicalDevice physical) const;
    SwapChainSupportDetails QuerySwapChainSupport(VkPhysicalDevice physical) const;
    uint32_t FindMemoryType(uint32_t typeFilter, VkMemoryPropertyFlags properties) const;

    VkCommandBuffer BeginSingleTimeCommands() const;
    // Submits the buffer alone to the queue of the kind, waits for that queue and frees it.
    void EndSingleTimeCommands(VkCommandBuffer commandBuffer, uint32_t queueKind) const;

    void TransitionImageLayout(VkImage image, VkFormat format, VkImageLayout oldLayout,
                               VkImageLayout newLayout, uint32_t layerCount) const;
    // Builds the mip chain of layer 0 by blits; all levels must be in TRANSFER_DST_OPTIMAL and
    // end in SHADER_READ_ONLY_OPTIMAL. Records into `commandBuffer` when one is given, else
    // into its own one-time buffer that it submits.
    void GenerateMipmaps(VkImage image, VkFormat format, int32_t width, int32_t height, uint32_t mipLevels,
                         VkCommandBuffer commandBuffer = VK_NULL_HANDLE) const;

    static VKAPI_ATTR VkBool32 VKAPI_CALL DebugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                        VkDebugUtilsMessageTypeFlagsEXT type,
                                                        const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                        void* userData);

    VkPhysicalDeviceProperties properties{};
    // The features the device was created with (the shader check compares capabilities with them).
    VkPhysicalDeviceFeatures enabledFeatures{};
    WindowSettings& windowSettings;
    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT debugMessenger = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkCommandPool commandPool = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkQueue graphicsQueue = VK_NULL_HANDLE;
    VkQueue computeQueue = VK_NULL_HANDLE;
    VkQueue thirdQueue = VK_NULL_HANDLE; // never fetched; kind 3 is refused like any unknown kind
    VkQueue presentQueue = VK_NULL_HANDLE;
    const bool enableValidation = false;
    const std::vector<std::string> validationLayers{"VK_LAYER_KHRONOS_validation"};
    const std::vector<std::string> deviceExtensions{"VK_KHR_swapchain"};
    // The depth formats a swap chain may choose, in order of preference. Tests narrow the list to
    // force a choice the device would not make by itself; nothing else changes it.
    std::vector<VkFormat> depthFormatCandidates;

private:
    void CreateInstance();
    void SetupDebugMessenger();
    void CreateSurface();
    void PickPhysicalDevice();
    void CreateLogicalDevice();
    void CreateCommandPool();
    std::vector<std::string> GetRequiredExtensions() const;
    void HasGlfwRequiredInstanceExtensions() const;
    bool CheckValidationLayerSupport() const;
    bool CheckDeviceExtensionSupport(VkPhysicalDevice physical) const;
    // What the suitability rule needs to know of a device.
    DeviceCandidate DescribeCandidate(VkPhysicalDevice physical) const;
    VkDebugUtilsMessengerCreateInfoEXT MessengerCreateInfo() const;
    // Destroys whatever exists, newest first; used by the destructor and by a failed constructor.
    void Release();
};

} // namespace Zetorvin
