/*
 * Brings up the Vulkan context step by step and offers the helpers that other GPU objects use for
 * memory types, one-time commands, layout changes and mip chains. Each setup step relies on
 * handles stored by earlier ones: the surface needs the instance, choosing a GPU needs the
 * surface, and the command pool needs the logical device. Failures are raised as exceptions, and a
 * failed setup step leaves its handle null so that Release can undo exactly what was made. The
 * one-time helpers record into a buffer from the shared pool, submit it and block until the queue
 * is idle.
 */
#include "ZeDevice.hpp"

#include "ImageBarrier.hpp"
#include "SwapChainRules.hpp"
#include "TextureRules.hpp"
#include "VulkanResult.hpp"

#include "WindowSettings.hpp"

#include <GLFW/glfw3.h>

#include <iostream>
#include <stdexcept>
#include <unordered_set>

namespace Zetorvin
{

namespace
{
void PrintLine(const std::string& line)
{
    std::cout << line << std::endl; // newline and flush
}

// The result borrows the characters of `names`, so the strings must outlive it and stay
// unmodified. Passing a temporary would leave dangling pointers.
std::vector<const char*> CStrings(const std::vector<std::string>& names)
{
    std::vector<const char*> pointers;
    pointers.reserve(names.size());
    for (const std::string& name : names)
        pointers.push_back(name.c_str());
    return pointers;
}
} // namespace

ZeDevice::ZeDevice(WindowSettings& settings)
    : windowSettings(settings),
      depthFormatCandidates(std::begin(DepthFormatCandidates), std::end(DepthFormatCandidates))
{
    try
    {
        CreateInstance();
        SetupDebugMessenger();
        CreateSurface();
        PickPhysicalDevice();
        CreateLogicalDevice();
        CreateCommandPool();
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the handles made
        // so far have to be destroyed here.
        Release();
        throw;
    }
}

ZeDevice::~ZeDevice()
{
    Release();
}

// Children go before their parents: the pool before the device, and the messenger and surface
// before the instance. The queues and the physical device are not destroyed because they belong to
// the device and the instance. Resetting the handles at the end makes a second call do nothing.
void ZeDevice::Release()
{
    if (commandPool)
        vkDestroyCommandPool(device, commandPool, nullptr);
    if (device)
        vkDestroyDevice(device, nullptr);
    if (debugMessenger)
    {
        // This is an extension function, so its address is fetched through the instance, which
        // must still exist at this point.
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy)
            destroy(instance, debugMessenger, nullptr);
    }
    if (surface)
        vkDestroySurfaceKHR(instance, surface, nullptr);
    if (instance)
        vkDestroyInstance(instance, nullptr);
    commandPool = VK_NULL_HANDLE;
    device = VK_NULL_HANDLE;
    debugMessenger = VK_NULL_HANDLE;
    surface = VK_NULL_HANDLE;
    instance = VK_NULL_HANDLE;
}

// Both the instance creation chain and the standing messenger use this description, so they report
// the same severities and types.
VkDebugUtilsMessengerCreateInfoEXT ZeDevice::MessengerCreateInfo() const
{
    VkDebugUtilsMessengerCreateInfoEXT info{};
    info.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    info.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                       VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                       VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    info.pfnUserCallback = DebugCallback;
    return info;
}

VKAPI_ATTR VkBool32 VKAPI_CALL ZeDevice::DebugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                       VkDebugUtilsMessageTypeFlagsEXT,
                                                       const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                       void*)
{
    std::cerr << "Validation Layer: " << data->pMessage << std::endl;
    // Returning VK_FALSE lets the Vulkan call that caused the message carry on; VK_TRUE would make
    // it abort.
    return VK_FALSE;
}

bool ZeDevice::CheckValidationLayerSupport() const
{
    const std::vector<VkLayerProperties> layers = EnumerateChecked<VkLayerProperties>(
        "vkEnumerateInstanceLayerProperties", vkEnumerateInstanceLayerProperties);
    std::vector<std::string> offered;
    for (const VkLayerProperties& layer : layers)
        offered.emplace_back(layer.layerName);
    return OffersAll(validationLayers, offered);
}

std::vector<std::string> ZeDevice::GetRequiredExtensions() const
{
    uint32_t count = 0;
    // GLFW owns the returned array, so the names are copied into strings below. GLFW must have
    // been initialised before this call.
    const char** names = glfwGetRequiredInstanceExtensions(&count);
    if (!names)
        // The loader offers the surface extensions only through a driver that has them.
        throw std::runtime_error("ZETORVIN ERROR::GLFW found no Vulkan instance extensions for window "
                                 "surfaces: is a Vulkan driver installed?");
    std::vector<std::string> extensions(names, names + count);
    if (enableValidation)
        extensions.emplace_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    return extensions;
}

void ZeDevice::CreateInstance()
{
    // Checking first gives a precise message instead of the general instance creation failure.
    if (enableValidation && !CheckValidationLayerSupport())
        throw std::runtime_error("ZETORVIN ERROR::Validation Layers requested, but not available!");

    VkApplicationInfo appInfo{};
    appInfo.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    appInfo.pApplicationName = "ZetorvinGameEngine";
    appInfo.applicationVersion = VK_MAKE_VERSION(1, 0, 0);
    appInfo.pEngineName = "ZeTorvin Engine";
    appInfo.engineVersion = VK_MAKE_VERSION(1, 0, 0);
    appInfo.apiVersion = VK_API_VERSION_1_2;

    // The string vectors are named locals because the pointer vectors built from them are read by
    // vkCreateInstance further down.
    const std::vector<std::string> extensions = GetRequiredExtensions();
    const std::vector<const char*> extensionNames = CStrings(extensions);
    const std::vector<const char*> layerNames = CStrings(validationLayers);
    const VkDebugUtilsMessengerCreateInfoEXT messengerInfo = MessengerCreateInfo();

    VkInstanceCreateInfo createInfo{};
    createInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    createInfo.pApplicationInfo = &appInfo;
    createInfo.enabledExtensionCount = static_cast<uint32_t>(extensionNames.size());
    createInfo.ppEnabledExtensionNames = extensionNames.data();
    if (enableValidation)
    {
        createInfo.enabledLayerCount = static_cast<uint32_t>(layerNames.size());
        createInfo.ppEnabledLayerNames = layerNames.data();
        // A messenger can exist only after the instance does, so chaining its description here is
        // what reports problems during instance creation and destruction.
        createInfo.pNext = &messengerInfo;
    }

    if (vkCreateInstance(&createInfo, nullptr, &instance) != VK_SUCCESS)
    {
        // A null handle tells Release that there is no instance to destroy.
        instance = VK_NULL_HANDLE;
        throw std::runtime_error("ZETORVIN ERROR::Failed to create Instance!");
    }
    HasGlfwRequiredInstanceExtensions();
}

// Prints the offered and the required extension names, then raises at the first required one that
// is not offered. Names printed before the exception show how far the check got. It runs after the
// instance exists, so a failure here is cleaned up by the constructor's handler.
void ZeDevice::HasGlfwRequiredInstanceExtensions() const
{
    const std::vector<VkExtensionProperties> extensions = EnumerateChecked<VkExtensionProperties>(
        "vkEnumerateInstanceExtensionProperties", [](uint32_t* count, VkExtensionProperties* items)
        { return vkEnumerateInstanceExtensionProperties(nullptr, count, items); });

    PrintLine("Available Extensions:");
    std::unordered_set<std::string> available;
    for (const VkExtensionProperties& extension : extensions)
    {
        PrintLine(std::string("\t") + extension.extensionName);
        available.insert(extension.extensionName);
    }

    PrintLine("Required Extensions:");
    for (const std::string& required : GetRequiredExtensions())
    {
        PrintLine("\t" + required);
        if (!available.contains(required))
            throw std::runtime_error("ZETORVIN ERROR::Missing required glfw extension");
    }
}

void ZeDevice::SetupDebugMessenger()
{
    // Without validation the debug extension is not requested either, so its creation function
    // must not be relied on.
    if (!enableValidation)
        return;
    const VkDebugUtilsMessengerCreateInfoEXT info = MessengerCreateInfo();
    auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkCreateDebugUtilsMessengerEXT"));
    // A null address means the extension is not enabled; it is treated like a failed creation.
    if (!create || create(instance, &info, nullptr, &debugMessenger) != VK_SUCCESS)
    {
        debugMessenger = VK_NULL_HANDLE;
        throw std::runtime_error("ZETORVIN ERROR::Failed to set up debug messenger!");
    }
}

// The surface has to exist before a GPU is picked, because present support and swap chain details
// are queried against it. GLFW creates it, but this class owns it and destroys it in Release.
void ZeDevice::CreateSurface()
{
    if (glfwCreateWindowSurface(instance, windowSettings.window, nullptr, &surface) != VK_SUCCESS)
    {
        surface = VK_NULL_HANDLE;
        throw std::runtime_error("Failed to create Window Surface");
    }
}

void ZeDevice::PickPhysicalDevice()
{
    PrintLine("--ZeTorvin Vulkan Engine Starting Up--");
    const std::vector<VkPhysicalDevice> devices = EnumerateChecked<VkPhysicalDevice>(
        "vkEnumeratePhysicalDevices", [this](uint32_t* count, VkPhysicalDevice* items)
        { return vkEnumeratePhysicalDevices(instance, count, items); });
    if (devices.empty())
        throw std::runtime_error("ZETORVIN ERROR::Failed to find GPUs with Vulkan support!");
    PrintLine("Device Count:: " + std::to_string(devices.size()));

    std::vector<DeviceCandidate> rejected;
    // The first suitable device in the driver's order wins; there is no scoring. With three
    // devices of which the second is suitable, `rejected` holds one entry and the third is never
    // examined.
    for (VkPhysicalDevice physical : devices)
    {
        const DeviceCandidate candidate = DescribeCandidate(physical);
        if (Zetorvin::IsDeviceSuitable(candidate))
        {
            physicalDevice = physical;
            break;
        }
        // The descriptions are kept so that the error can be composed from what each refused
        // device offered.
        rejected.push_back(candidate);
    }
    if (physicalDevice == VK_NULL_HANDLE)
        throw std::runtime_error(NoSuitableDeviceMessage(rejected));

    // Fills the public `properties` member, which is meaningful only once a device has been
    // chosen.
    vkGetPhysicalDeviceProperties(physicalDevice, &properties);
    PrintLine(std::string("Physical Device:: ") + properties.deviceName);
    PrintLine("Max Push Constant Size:: " + std::to_string(properties.limits.maxPushConstantsSize) +
              " Bytes");
}

DeviceCandidate ZeDevice::DescribeCandidate(VkPhysicalDevice physical) const
{
    DeviceCandidate candidate;
    candidate.indices = FindQueueFamilies(physical);
    candidate.extensionsSupported = CheckDeviceExtensionSupport(physical);
    // A surface may be asked for its formats and modes only by a device that can present to it.
    if (candidate.extensionsSupported && candidate.indices.hasPresentFamily)
    {
        const SwapChainSupportDetails support = QuerySwapChainSupport(physical);
        // One format and one present mode are enough. If the query is skipped, the field keeps its
        // initial value.
        candidate.swapChainAdequate = !support.formats.empty() && !support.presentModes.empty();
    }
    VkPhysicalDeviceFeatures features{};
    vkGetPhysicalDeviceFeatures(physical, &features);
    candidate.samplerAnisotropy = features.samplerAnisotropy == VK_TRUE;
    return candidate;
}

bool ZeDevice::CheckDeviceExtensionSupport(VkPhysicalDevice physical) const
{
    const std::vector<VkExtensionProperties> extensions = EnumerateChecked<VkExtensionProperties>(
        "vkEnumerateDeviceExtensionProperties", [physical](uint32_t* count, VkExtensionProperties* items)
        { return vkEnumerateDeviceExtensionProperties(physical, nullptr, count, items); });
    std::vector<std::string> offered;
    for (const VkExtensionProperties& extension : extensions)
        offered.emplace_back(extension.extensionName);
    return OffersAll(deviceExtensions, offered);
}

// The first call asks for the number of families and the second fills the array. The choice itself
// is made by ChooseQueueFamilies, which gets a callback for present support because that depends
// on the surface and is not part of the family properties.
QueueFamilyIndices ZeDevice::FindQueueFamilies(VkPhysicalDevice physical) const
{
    uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, families.data());
    return ChooseQueueFamilies(
        families,
        [&](uint32_t index)
        {
            VkBool32 supported = VK_FALSE;
            // A failed query raises instead of passing for a family that cannot present.
            CheckVkResult(vkGetPhysicalDeviceSurfaceSupportKHR(physical, index, surface, &supported),
                          "vkGetPhysicalDeviceSurfaceSupportKHR");
            return supported == VK_TRUE;
        });
}

// The capabilities describe the surface at the time of the call, so after a window resize they
// have to be queried again.
SwapChainSupportDetails ZeDevice::QuerySwapChainSupport(VkPhysicalDevice physical) const
{
    SwapChainSupportDetails details;
    CheckVkResult(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, surface, &details.capabilities),
                  "vkGetPhysicalDeviceSurfaceCapabilitiesKHR");
    details.formats = EnumerateChecked<VkSurfaceFormatKHR>(
        "vkGetPhysicalDeviceSurfaceFormatsKHR", [&](uint32_t* count, VkSurfaceFormatKHR* items)
        { return vkGetPhysicalDeviceSurfaceFormatsKHR(physical, surface, count, items); });
    details.presentModes = EnumerateChecked<VkPresentModeKHR>(
        "vkGetPhysicalDeviceSurfacePresentModesKHR", [&](uint32_t* count, VkPresentModeKHR* items)
        { return vkGetPhysicalDeviceSurfacePresentModesKHR(physical, surface, count, items); });
    return details;
}

void ZeDevice::CreateLogicalDevice()
{
    const QueueFamilyIndices indices = FindQueueFamilies(physicalDevice);
    // The queue descriptions point at this value, so it must live until vkCreateDevice has
    // returned.
    const float priority = 1.0f;
    std::vector<VkDeviceQueueCreateInfo> queueInfos;
    // Vulkan does not accept the same family twice in this list. If graphics and present are both
    // family 0, one entry is made; if they are 0 and 2, two are made.
    for (uint32_t family : UniqueQueueFamilies(indices))
    {
        VkDeviceQueueCreateInfo queueInfo{};
        queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
        queueInfo.queueFamilyIndex = family;
        queueInfo.queueCount = 1;
        queueInfo.pQueuePriorities = &priority;
        queueInfos.push_back(queueInfo);
    }

    // Anisotropic sampling is the one feature turned on. A shader or pipeline that needs another
    // must have it added here, and a feature the GPU lacks makes device creation fail. The member
    // keeps the list for later comparison.
    enabledFeatures = {};
    enabledFeatures.samplerAnisotropy = VK_TRUE;
    const std::vector<const char*> extensionNames = CStrings(deviceExtensions);
    const std::vector<const char*> layerNames = CStrings(validationLayers);

    VkDeviceCreateInfo createInfo{};
    createInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    createInfo.queueCreateInfoCount = static_cast<uint32_t>(queueInfos.size());
    createInfo.pQueueCreateInfos = queueInfos.data();
    createInfo.pEnabledFeatures = &enabledFeatures;
    createInfo.enabledExtensionCount = static_cast<uint32_t>(extensionNames.size());
    createInfo.ppEnabledExtensionNames = extensionNames.data();
    if (enableValidation)
    {
        createInfo.enabledLayerCount = static_cast<uint32_t>(layerNames.size());
        createInfo.ppEnabledLayerNames = layerNames.data();
    }
    if (vkCreateDevice(physicalDevice, &createInfo, nullptr, &device) != VK_SUCCESS)
    {
        device = VK_NULL_HANDLE;
        throw std::runtime_error("ZETORVIN ERROR::Failed to create Logical Device!");
    }
    // Graphics and compute are fetched with the same family and index, so both members hold the
    // same queue. Waiting for one waits for the other, and submissions to both need the same
    // synchronisation between threads.
    vkGetDeviceQueue(device, indices.graphicsFamily, 0, &graphicsQueue);
    vkGetDeviceQueue(device, indices.graphicsFamily, 0, &computeQueue);
    // When the present family equals the graphics family, this is that same queue once more.
    vkGetDeviceQueue(device, indices.presentFamily, 0, &presentQueue);
}

// Buffers from this pool may be submitted only to queues of the graphics family, which includes
// the compute queue fetched above. The flags announce short-lived buffers and allow a single
// buffer to be reset without resetting the whole pool.
void ZeDevice::CreateCommandPool()
{
    const QueueFamilyIndices indices = FindQueueFamilies(physicalDevice);
    VkCommandPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    poolInfo.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT | VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = indices.graphicsFamily;
    if (vkCreateCommandPool(device, &poolInfo, nullptr, &commandPool) != VK_SUCCESS)
    {
        commandPool = VK_NULL_HANDLE;
        throw std::runtime_error("ZETORVIN ERROR::Failed to create Command Pool!");
    }
}

uint32_t ZeDevice::FindMemoryType(uint32_t typeFilter, VkMemoryPropertyFlags wanted) const
{
    VkPhysicalDeviceMemoryProperties memory{};
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memory);
    // An empty answer becomes an exception, so callers never receive an index that stands for
    // failure.
    if (const auto index = ChooseMemoryType(memory, typeFilter, wanted))
        return *index;
    throw std::runtime_error("ZETORVIN ERROR::Failed to find suitable Memory Type!");
}

// Returns a buffer already in the recording state. The caller must hand it to
// EndSingleTimeCommands, which ends, submits and frees it. The pool is shared and Vulkan does not
// lock it, so two threads must not use these helpers at the same time.
VkCommandBuffer ZeDevice::BeginSingleTimeCommands() const
{
    VkCommandBufferAllocateInfo allocInfo{};
    allocInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocInfo.commandPool = commandPool;
    allocInfo.commandBufferCount = 1;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    CheckVkResult(vkAllocateCommandBuffers(device, &allocInfo, &commandBuffer), "vkAllocateCommandBuffers");

    VkCommandBufferBeginInfo beginInfo{};
    beginInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    beginInfo.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (vkBeginCommandBuffer(commandBuffer, &beginInfo) != VK_SUCCESS)
    {
        // The caller never gets this buffer when recording cannot begin, so it is returned to the
        // pool here.
        vkFreeCommandBuffers(device, commandPool, 1, &commandBuffer);
        throw std::runtime_error("ZETORVIN ERROR::Failed to begin recording Command Buffer!");
    }
    return commandBuffer;
}

void ZeDevice::EndSingleTimeCommands(VkCommandBuffer commandBuffer, uint32_t queueKind) const
{
    VkQueue queue = VK_NULL_HANDLE;
    try
    {
        CheckVkResult(vkEndCommandBuffer(commandBuffer), "vkEndCommandBuffer");
        // Any other kind leaves `queue` null and is refused below; kind 3, for example, raises and
        // the recorded buffer is freed unsubmitted.
        if (queueKind == GraphicsQueueKind)
            queue = graphicsQueue;
        else if (queueKind == ComputeQueueKind)
            queue = computeQueue;
        if (queue == VK_NULL_HANDLE)
            throw std::runtime_error("ZETORVIN ERROR::Invalid Queue!");

        VkSubmitInfo submitInfo{};
        submitInfo.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submitInfo.commandBufferCount = 1;
        submitInfo.pCommandBuffers = &commandBuffer;
        // No fence is passed, because completion is detected by waiting for the whole queue. That
        // wait also covers unrelated work submitted earlier, so this is a costly call in the
        // middle of a frame.
        if (vkQueueSubmit(queue, 1, &submitInfo, VK_NULL_HANDLE) != VK_SUCCESS)
            throw std::runtime_error("ZETORVIN ERROR::Failed to submit Command to desired Queue!");
    }
    catch (...)
    {
        // Never leave an unsubmitted buffer behind in the pool.
        vkFreeCommandBuffers(device, commandPool, 1, &commandBuffer);
        throw;
    }
    // A failed wait leaves the buffer where it is: the device may still be running it, and the
    // pool releases it with everything else when it is destroyed.
    CheckVkResult(vkQueueWaitIdle(queue), "vkQueueWaitIdle");
    // Reached only after a successful wait, when the device can no longer be executing the buffer.
    vkFreeCommandBuffers(device, commandPool, 1, &commandBuffer);
}

void ZeDevice::TransitionImageLayout(VkImage image, VkFormat format, VkImageLayout oldLayout,
                                     VkImageLayout newLayout, uint32_t layerCount) const
{
    // The lookup comes before a command buffer is begun, so an unsupported pair of layouts raises
    // with nothing to clean up.
    const std::optional<LayoutTransition> transition = FindLayoutTransition(oldLayout, newLayout);
    if (!transition)
        throw std::invalid_argument("ZETORVIN ERROR::Unsupported Layout Transition!");

    // The barrier spans every mip level and the layers from 0 up to `layerCount`; a value of 6
    // covers layers 0 to 5. All of them must be in `oldLayout` beforehand.
    const VkImageMemoryBarrier barrier =
        ImageBarrier(image, {FormatAspects(format), 0, VK_REMAINING_MIP_LEVELS, 0, layerCount}, oldLayout,
                     newLayout, transition->srcAccess, transition->dstAccess);

    VkCommandBuffer commandBuffer = BeginSingleTimeCommands();
    vkCmdPipelineBarrier(commandBuffer, transition->srcStage, transition->dstStage, 0, 0, nullptr, 0, nullptr,
                         1, &barrier);
    // This blocks until the queue is idle, so the image is in its new layout when the method
    // returns.
    EndSingleTimeCommands(commandBuffer, GraphicsQueueKind);
}

// Walks down the chain, using each level as the source of the next. A level is written first, then
// turned into a blit source, and finally handed to the fragment shader. Level 0 must already hold
// the full-size picture, and its upload must be ordered before these commands.
void ZeDevice::GenerateMipmaps(VkImage image, VkFormat format, int32_t width, int32_t height,
                               uint32_t mipLevels, VkCommandBuffer commandBuffer) const
{
    // With zero levels, `mipLevels - 1` below would wrap around to 4294967295 and name a level
    // that does not exist.
    if (mipLevels == 0)
        throw std::invalid_argument("ZETORVIN ERROR::Mipmap generation needs at least one mip level!");
    const MipBlitPlan plan = PlanMipBlits(width, height, mipLevels);
    VkFormatProperties formatProperties{};
    vkGetPhysicalDeviceFormatProperties(physicalDevice, format, &formatProperties);
    // The blits use VK_FILTER_LINEAR, which Vulkan permits only for formats with this feature.
    // Checking before a buffer is begun means a refusal leaves none behind.
    if (!(formatProperties.optimalTilingFeatures & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT))
        throw std::runtime_error("ZETORVIN ERROR::Texture Format does not support Linear blitting!");

    const bool ownBuffer = commandBuffer == VK_NULL_HANDLE;
    if (ownBuffer)
        commandBuffer = BeginSingleTimeCommands();

    // One level of layer 0 at a time.
    auto transition = [&](uint32_t level, VkImageLayout from, VkImageLayout to, VkAccessFlags src,
                          VkAccessFlags dst, VkPipelineStageFlags dstStage)
    {
        // The source stage is always transfer, since each level was last touched by a copy or a
        // blit.
        const VkImageMemoryBarrier barrier =
            ImageBarrier(image, {VK_IMAGE_ASPECT_COLOR_BIT, level, 1, 0, 1}, from, to, src, dst);
        vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT, dstStage, 0, 0, nullptr, 0,
                             nullptr, 1, &barrier);
    };

    for (const MipBlit& step : plan)
    {
        // A step that writes level 1 reads level 0, and one that writes level 3 reads level 2. The
        // barrier makes the blit wait until the previous write to that level is finished and
        // visible.
        const uint32_t source = step.level - 1;
        transition(source, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                   VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);

        VkImageBlit blit{};
        // The first corner of each region stays at zero from the initialisation, so the blit
        // covers the level from its origin to its full size.
        blit.srcOffsets[1] = {step.srcWidth, step.srcHeight, 1};
        blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, source, 0, 1};
        blit.dstOffsets[1] = {step.dstWidth, step.dstHeight, 1};
        blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, step.level, 0, 1};
        vkCmdBlitImage(commandBuffer, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, image,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_LINEAR);

        // Nothing later in the chain reads this level, so it can go to its final layout now.
        transition(source, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                   VK_ACCESS_TRANSFER_READ_BIT, VK_ACCESS_SHADER_READ_BIT,
                   VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    }
    // The last level is only ever written, so it goes straight from the destination layout. With 4
    // levels this is level 3; with 1 it is level 0, which then needs no blit.
    transition(mipLevels - 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
               VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT,
               VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);

    // With a caller's buffer the commands are merely recorded. The levels reach their final layout
    // once the caller submits it and it runs.
    if (ownBuffer)
        EndSingleTimeCommands(commandBuffer, GraphicsQueueKind);
}

} // namespace Zetorvin
