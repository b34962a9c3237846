/*
 * Builds the presentable images together with the render targets, framebuffers and sync objects
 * that depend on them, and owns them until release. Construction chooses formats and extent,
 * creates the swap chain, then makes one copy of each attachment per image. Framebuffers and sync
 * objects are added afterwards by the owner, keyed by render pass and by pass number. Attachments
 * and framebuffers are selected by image index, semaphores and fences by the frame slot.
 */
#include "ZeSwapChain.hpp"

#include "CaptureRules.hpp"
#include "PassIds.hpp"
#include "SwapChainRules.hpp"
#include "VulkanResult.hpp"
#include "ZeDevice.hpp"
#include "ZeTexture.hpp"

#include <iostream>
#include <stdexcept>

namespace Zetorvin
{

namespace
{
// These two lists decide which map an attachment is stored in, while Find chooses the map through
// IsSceneAttachment. The two must agree, or a stored attachment will not be found.
constexpr uint32_t SceneAttachmentIds[] = {MainColorAttachment, SecondColorAttachment, DepthAttachment,
                                           ShadowAttachment, VisibilityAttachment};
constexpr uint32_t PostProcessAttachmentIds[] = {SwapChainImageAttachment, BloomHalfAttachment,
                                                 BloomQuarterAttachment, BloomEighthAttachment,
                                                 BloomSixteenthAttachment};

} // namespace

ZeSwapChain::ZeSwapChain(ZeDevice& device, VkExtent2D windowExtent, VkExtent2D renderExtent,
                         VkExtent2D shadowExtent, std::shared_ptr<ZeSwapChain> oldSwapChain)
    : device(device), windowExtent(windowExtent), renderExtent(renderExtent), shadowExtent(shadowExtent),
      oldSwapChain(std::move(oldSwapChain))
{
    // The destructor does not run when the constructor throws, so the part already built is
    // released here.
    try
    {
        Init();
    }
    catch (...)
    {
        Release();
        throw;
    }
    // Needed only while the new swap chain was being created; keeping it would hold the whole
    // series of earlier swap chains alive. `this->` picks the member, as the parameter of the same
    // name has been moved from.
    this->oldSwapChain.reset();
}

ZeSwapChain::~ZeSwapChain()
{
    Release();
}

// The device must have finished with these objects before this runs, since nothing here waits.
// Handles are nulled and maps cleared as they go, so a second run finds nothing to destroy.
void ZeSwapChain::Release()
{
    const VkDevice handle = device.device;
    if (swapChain != VK_NULL_HANDLE)
        vkDestroySwapchainKHR(handle, swapChain, nullptr);
    swapChain = VK_NULL_HANDLE;
    for (auto& [renderPass, list] : framebuffers)
        for (VkFramebuffer framebuffer : list)
            vkDestroyFramebuffer(handle, framebuffer, nullptr);
    framebuffers.clear();
    for (auto& [passId, list] : semaphores)
        for (VkSemaphore semaphore : list)
            vkDestroySemaphore(handle, semaphore, nullptr);
    semaphores.clear();
    for (auto& [passId, list] : fences)
        for (VkFence fence : list)
            vkDestroyFence(handle, fence, nullptr);
    fences.clear();
    // Last the attachments: each texture goes once no one else holds it; the wrapped swap-chain
    // images lose only their views and samplers.
    postProcessAttachments.clear();
    sceneAttachments.clear();
}

// The images pass through a local list because the swap chain owns them; they are kept only inside
// the textures that wrap them.
void ZeSwapChain::Init()
{
    std::vector<VkImage> images;
    CreateSwapChain(images);
    CreateAttachments(images);
}

void ZeSwapChain::CreateSwapChain(std::vector<VkImage>& images)
{
    const SwapChainSupportDetails support = device.QuerySwapChainSupport(device.physicalDevice);
    const std::optional<VkSurfaceFormatKHR> surfaceFormat = ChooseSurfaceFormat(support.formats);
    if (!surfaceFormat)
        throw std::runtime_error("ZETORVIN ERROR::Failed to create Swap Chain!");

    // Presentation always waits for the vertical blank; the surface's other modes are not used.
    std::cout << "Present Mode:: V-Sync" << std::endl;
    // FIFO is the one mode Vulkan requires wherever presentation is supported, so no query or
    // fallback is needed.
    const VkPresentModeKHR presentMode = VK_PRESENT_MODE_FIFO_KHR;

    const VkExtent2D extent = ChooseSwapExtent(support.capabilities, windowExtent);
    const uint32_t requestedImages = ChooseImageCount(support.capabilities);

    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = device.surface;
    info.minImageCount = requestedImages;
    info.imageFormat = surfaceFormat->format;
    info.imageColorSpace = surfaceFormat->colorSpace;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = SwapChainImageUsage(support.capabilities.supportedUsageFlags);
    const QueueFamilyIndices families = device.FindQueueFamilies(device.physicalDevice);
    const uint32_t familyIndices[] = {families.graphicsFamily, families.presentFamily};
    // When drawing and presenting use different queue families, concurrent sharing spares the
    // ownership transfers that exclusive mode would demand. With a single family, exclusive mode
    // has nothing to transfer.
    if (families.graphicsFamily != families.presentFamily)
    {
        info.imageSharingMode = VK_SHARING_MODE_CONCURRENT;
        info.queueFamilyIndexCount = 2;
        info.pQueueFamilyIndices = familyIndices;
    }
    else
    {
        info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    }
    info.preTransform = support.capabilities.currentTransform;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    info.presentMode = presentMode;
    info.clipped = VK_TRUE;
    // Lets the driver reuse resources of the swap chain being replaced. The old one is retired by
    // this call and can't acquire images any more, yet it still has to be destroyed by its owner.
    info.oldSwapchain = oldSwapChain ? oldSwapChain->swapChain : VK_NULL_HANDLE;
    // Received in a local so that the member is set only on success and Release never sees a
    // handle from a failed call.
    VkSwapchainKHR created = VK_NULL_HANDLE;
    if (vkCreateSwapchainKHR(device.device, &info, nullptr, &created) != VK_SUCCESS)
        throw std::runtime_error("ZETORVIN ERROR::Failed to create Swap Chain!");
    swapChain = created;
    imageUsage = info.imageUsage;

    colorFormat = surfaceFormat->format;
    // The lambda reports what the device supports for a format with optimal tiling, and the choice
    // among the device's candidates is made from that.
    const std::optional<VkFormat> depth = ChooseDepthFormat(
        [&](VkFormat format)
        {
            VkFormatProperties properties{};
            vkGetPhysicalDeviceFormatProperties(device.physicalDevice, format, &properties);
            return properties.optimalTilingFeatures;
        },
        device.depthFormatCandidates);
    if (!depth)
        throw std::runtime_error("ZETORVIN ERROR::Failed to find supported format!");
    depthFormat = *depth;
    swapChainExtent = extent;

    // The swap chain may hold more images than were asked for; every copy follows this count.
    images = EnumerateChecked<VkImage>(
        "vkGetSwapchainImagesKHR", [this](uint32_t* count, VkImage* items)
        { return vkGetSwapchainImagesKHR(device.device, swapChain, count, items); });
    imageCount = static_cast<uint32_t>(images.size());
}

// Gives each swap-chain image its own set of attachments, so one image index selects matching
// copies everywhere. With 3 images that makes 15 scene textures, 12 bloom textures and 3 wrapped
// swap-chain images.
void ZeSwapChain::CreateAttachments(const std::vector<VkImage>& images)
{
    for (uint32_t id : SceneAttachmentIds)
        sceneAttachments[id].reserve(images.size());
    for (uint32_t id : PostProcessAttachmentIds)
        postProcessAttachments[id].reserve(images.size());

    // Worked out once per attachment, since the copies differ only in their image.
    std::unordered_map<uint32_t, RenderTargetInfo> descriptions;
    const AttachmentExtents extents{renderExtent, shadowExtent, swapChainExtent};
    for (uint32_t id = FirstAttachmentId; id <= LastAttachmentId; ++id)
        descriptions[id] = DescribeAttachment(id, extents, colorFormat, depthFormat);

    for (uint32_t copy = 0; copy < images.size(); ++copy)
    {
        for (uint32_t id : SceneAttachmentIds)
            sceneAttachments[id].push_back(CreateRenderTargetTexture(device, descriptions[id]));
        for (uint32_t id : PostProcessAttachmentIds)
        {
            if (id != SwapChainImageAttachment)
            {
                postProcessAttachments[id].push_back(CreateRenderTargetTexture(device, descriptions[id]));
                continue;
            }
            // A view and sampler of swap-chain image `copy`; the image stays the swap chain's.
            ZeTexture::Builder builder(device, descriptions[id]);
            builder.handles.image = images[copy];
            // Tells the texture not to destroy the image, which goes with vkDestroySwapchainKHR.
            builder.imageNotOwned = true;
            builder.SetUsageByType();
            postProcessAttachments[id].push_back(std::make_shared<ZeTexture>(device, builder));
        }
    }
}

// Makes one framebuffer per swap-chain image and stores the list under the render pass handle. A
// second call with the same render pass changes nothing, even if it names other attachments.
void ZeSwapChain::CreateFramebuffers(VkRenderPass renderPass, std::span<const uint32_t> attachmentIds)
{
    if (attachmentIds.empty())
        throw std::runtime_error("ZETORVIN ERROR::Failed to create Framebuffer(s)!");
    if (framebuffers.contains(renderPass))
        return;

    // The first attachment sets the size for the whole framebuffer, so the others must be at least
    // as large.
    const VkExtent2D extent = GetAttachmentExtent(attachmentIds.front());
    std::vector<VkFramebuffer> list;
    // With the room reserved, adding a framebuffer can't fail after it was created, so the handler
    // below sees each one that was made.
    list.reserve(imageCount);
    std::vector<VkImageView> views;
    for (uint32_t copy = 0; copy < imageCount; ++copy)
    {
        views.clear();
        // The order of the ids becomes the attachment order of the framebuffer and must match the
        // render pass. An id without a stored attachment adds no view.
        for (uint32_t id : attachmentIds)
            if (const ZeTexture* texture = Find(id, copy))
                views.push_back(texture->AttachmentView());

        try
        {
            list.push_back(CreateFramebuffer(device, renderPass, views, extent));
        }
        catch (...)
        {
            // The list is not in the map yet, so Release would not find these framebuffers.
            for (VkFramebuffer made : list)
                vkDestroyFramebuffer(device.device, made, nullptr);
            throw;
        }
    }
    framebuffers.emplace(renderPass, std::move(list));
}

// A free function whose result belongs to the caller, who has to destroy it. The views must follow
// the attachment order of the render pass.
VkFramebuffer CreateFramebuffer(const ZeDevice& device, VkRenderPass renderPass,
                                std::span<const VkImageView> views, VkExtent2D extent)
{
    VkFramebufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    info.renderPass = renderPass;
    info.attachmentCount = static_cast<uint32_t>(views.size());
    info.pAttachments = views.data();
    info.width = extent.width;
    info.height = extent.height;
    info.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    if (vkCreateFramebuffer(device.device, &info, nullptr, &framebuffer) != VK_SUCCESS)
        throw std::runtime_error("ZETORVIN ERROR::Failed to create Framebuffer(s)!");
    return framebuffer;
}

VkExtent2D ZeSwapChain::GetAttachmentExtent(uint32_t attachmentId) const
{
    return AttachmentExtent(attachmentId, {renderExtent, shadowExtent, swapChainExtent});
}

// Tells two failures apart: an attachment that was never made gives null, for the caller to
// handle, whereas a copy index beyond the image count raises.
const ZeTexture* ZeSwapChain::Find(uint32_t attachmentId, uint32_t copy) const
{
    const auto* map = IsSceneAttachment(attachmentId) ? &sceneAttachments : &postProcessAttachments;
    const auto found = map->find(attachmentId);
    if (found == map->end())
        return nullptr;
    if (copy >= found->second.size())
        throw std::runtime_error("ZETORVIN ERROR::Attachment copy does not exist!");
    return found->second[copy].get();
}

// Returns an empty info both for an attachment that has no layout for sampling and for one that
// does not exist, so the caller must expect null handles.
VkDescriptorImageInfo ZeSwapChain::GetAttachmentImageInfo(uint32_t attachmentId, uint32_t copy) const
{
    const VkImageLayout layout = AttachmentSampleLayout(attachmentId);
    if (layout == VK_IMAGE_LAYOUT_UNDEFINED)
        return {};
    const ZeTexture* texture = Find(attachmentId, copy);
    if (texture == nullptr)
        return {};
    return {texture->handles.sampler, texture->handles.view, layout};
}

// Serves scene attachments alone. Bloom targets and the swap-chain image are refused along with
// missing ones, so a returned handle comes from an existing texture.
VkImage ZeSwapChain::GetAttachmentImage(uint32_t attachmentId, uint32_t copy) const
{
    const ZeTexture* texture = IsSceneAttachment(attachmentId) ? Find(attachmentId, copy) : nullptr;
    if (texture == nullptr)
        throw std::runtime_error("ZETORVIN ERROR::Attachment has no image of its own!");
    return texture->handles.image;
}

// Brings a pass up to FramesInFlight semaphores and fences. Repeated calls are harmless, and the
// loops count what is already there, so a call after a partial failure adds just the rest.
void ZeSwapChain::CreateSyncObjects(uint32_t passId)
{
    if (semaphores.contains(passId) && fences.contains(passId))
        return;
    VkSemaphoreCreateInfo semaphoreInfo{};
    semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    // No signalled flag is set, so a fence starts unsignalled and a wait on it ends only after a
    // submission that signals it.
    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;

    // Entered into the maps as soon as each exists, so that a failure leaves nothing unowned.
    std::vector<VkSemaphore>& passSemaphores = semaphores[passId];
    while (passSemaphores.size() < FramesInFlight)
    {
        VkSemaphore semaphore = VK_NULL_HANDLE;
        if (vkCreateSemaphore(device.device, &semaphoreInfo, nullptr, &semaphore) != VK_SUCCESS)
            throw std::runtime_error(
                "ZETORVIN ERROR:: Failed to create Synchronization Objects for a Frame!");
        passSemaphores.push_back(semaphore);
    }
    std::vector<VkFence>& passFences = fences[passId];
    while (passFences.size() < FramesInFlight)
    {
        VkFence fence = VK_NULL_HANDLE;
        if (vkCreateFence(device.device, &fenceInfo, nullptr, &fence) != VK_SUCCESS)
            throw std::runtime_error("ZETORVIN ERROR::Failed to create Synchronization Objects for a Frame!");
        passFences.push_back(fence);
    }
}

// Gives the semaphore of the current frame slot. The handle changes when currentFrame does, so it
// must be fetched again each frame; a missing or incomplete set raises.
VkSemaphore ZeSwapChain::GetSemaphore(uint32_t passId) const
{
    const auto found = semaphores.find(passId);
    if (found == semaphores.end() || found->second.size() < FramesInFlight)
        throw std::runtime_error("ZETORIVN ERROR::Semaphores do not exist for this Pass");
    return found->second[currentFrame % FramesInFlight];
}

// Follows the same slot rule as GetSemaphore, so a pass's semaphore and fence belong to the same
// frame.
VkFence ZeSwapChain::GetFence(uint32_t passId) const
{
    const auto found = fences.find(passId);
    if (found == fences.end() || found->second.size() < FramesInFlight)
        throw std::runtime_error("ZETORIVN ERROR::Fences do not exist for this Pass");
    return found->second[currentFrame % FramesInFlight];
}

// Blocks without a time limit, so the fence must belong to work already submitted. The result goes
// through CheckVkResult so that an error such as a lost device is not taken for completion.
void ZeSwapChain::WaitForFence(VkFence fence) const
{
    CheckVkResult(vkWaitForFences(device.device, 1, &fence, VK_TRUE, UINT64_MAX), "vkWaitForFences");
}

} // namespace Zetorvin
