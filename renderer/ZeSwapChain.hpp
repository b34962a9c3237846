#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include <vulkan/vulkan.h>

#include "PassSubmitInfo.hpp"

namespace Zetorvin
{

class ZeDevice;
class ZePresentCapture;
class ZeTexture;
class ZeWorker;

// One framebuffer of the views, in attachment order, on the render pass, with one layer; raises
// "ZETORVIN ERROR::Failed to create Framebuffer(s)!" when the device refuses it. The caller owns it.
VkFramebuffer CreateFramebuffer(const ZeDevice& device, VkRenderPass renderPass,
                                std::span<const VkImageView> views, VkExtent2D extent);

// The window-sized half of the frame's resources: the VkSwapchainKHR with its colour format,
// depth format and extent; the pass-output attachments (one copy per swap-chain image, chosen by
// the acquired image index); the framebuffers that bind them to the render passes; the per-pass
// semaphores and fences (two each, chosen by the frame index) and the frame and image indices.
// Held through a shared pointer by the renderer and replaced as a whole when the window changes.
class ZeSwapChain
{
public:
    static constexpr uint32_t FramesInFlight = 2;

    // Builds the swap chain and every attachment. With an old swap chain, its handle is handed
    // over as the one being replaced and the old object is let go of at the end. Prints
    // "Present Mode:: V-Sync". A failure leaves nothing behind.
    ZeSwapChain(ZeDevice& device, VkExtent2D windowExtent, VkExtent2D renderExtent, VkExtent2D shadowExtent,
                std::shared_ptr<ZeSwapChain> oldSwapChain = nullptr);
    ~ZeSwapChain();
    ZeSwapChain(const ZeSwapChain&) = delete;
    ZeSwapChain& operator=(const ZeSwapChain&) = delete;

    // One framebuffer per attachment copy for the render pass, binding the main views of the
    // listed attachments in order (ids that are not attachments are skipped), sized by the first
    // id. A render pass that already has framebuffers keeps them.
    void CreateFramebuffers(VkRenderPass renderPass, std::span<const uint32_t> attachmentIds);

    VkExtent2D GetAttachmentExtent(uint32_t attachmentId) const;
    // Sampler, main view and sampling layout of one copy; all zero for the swap-chain image and
    // for ids outside the frame. A copy that does not exist raises.
    VkDescriptorImageInfo GetAttachmentImageInfo(uint32_t attachmentId, uint32_t copy) const;
    // The image of one copy of a scene attachment (ids 1, 2, 3, 4, 10); anything else raises.
    VkImage GetAttachmentImage(uint32_t attachmentId, uint32_t copy) const;
    // How many images the swap chain has: the number of attachment copies and framebuffers.
    uint32_t GetImageCount() const { return imageCount; }

    // Two semaphores and two fences for the pass, one per frame index. A pass that has them
    // already keeps its own.
    void CreateSyncObjects(uint32_t passId);
    // The pass's object of the current frame index.
    VkSemaphore GetSemaphore(uint32_t passId) const;
    VkFence GetFence(uint32_t passId) const;
    void WaitForFence(VkFence fence) const;

    // The submission chain (ZeSwapChainSubmit.cpp). One pass: the host waits for the
    // predecessor's fence, then the pass is submitted waiting on its semaphores.
    void Submit(const PassSubmitInfo& info);
    // Every pass of `order` in turn, each after its predecessor has finished; the first worker
    // is started once the read-back pass has completed; then the frame is presented after the
    // UI pass (with a capture: after the capture's copy, which follows the UI pass). Returns the
    // present's result.
    VkResult SubmitPasses(const PassCommandBuffers& active, const std::vector<uint32_t>& order,
                          const std::vector<std::shared_ptr<ZeWorker>>& workers,
                          ZePresentCapture* capture = nullptr);
    VkResult Present(const VkSemaphore* waitSemaphores, uint32_t waitCount);

    ZeDevice& device;
    VkFormat colorFormat = VK_FORMAT_UNDEFINED;
    VkFormat depthFormat = VK_FORMAT_UNDEFINED;
    VkExtent2D swapChainExtent{};
    std::unordered_map<uint32_t, std::vector<std::shared_ptr<ZeTexture>>> sceneAttachments;
    std::unordered_map<uint32_t, std::vector<std::shared_ptr<ZeTexture>>> postProcessAttachments;
    std::unordered_map<VkRenderPass, std::vector<VkFramebuffer>> framebuffers;
    VkExtent2D windowExtent;
    VkExtent2D renderExtent;
    VkExtent2D shadowExtent;
    VkSwapchainKHR swapChain = VK_NULL_HANDLE;
    std::shared_ptr<ZeSwapChain> oldSwapChain;
    std::unordered_map<uint32_t, std::vector<VkSemaphore>> semaphores;
    std::unordered_map<uint32_t, std::vector<VkFence>> fences;
    uint32_t imageIndex = 0;
    uint32_t previousImageIndex = 0;
    bool frameStarted = false;
    uint32_t currentFrame = 0;
    uint32_t previousFrame = 0;
    uint32_t imageCount = 0;
    VkImageUsageFlags imageUsage = 0; // what the swap-chain images were made for
    uint64_t hostWaitNanoseconds = 0; // time the last SubmitPasses spent in fence waits

private:
    void HostWait(VkFence fence);
    void Init();
    void CreateSwapChain(std::vector<VkImage>& images);
    void CreateAttachments(const std::vector<VkImage>& images);
    // The texture of one copy, or none when the id is no attachment; a missing copy raises.
    const ZeTexture* Find(uint32_t attachmentId, uint32_t copy) const;
    // Destroys whatever exists; used by the destructor and by a failed constructor.
    void Release();
};

} // namespace Zetorvin
