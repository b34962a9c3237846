/*
 * Drives one frame from image acquisition to presentation. Construction runs in dependency order:
 * swap chain, command buffers, render passes, sync objects, framebuffers, query pools. A frame
 * then goes from BeginFrame, which opens the command buffers of the current frame slot, through
 * the recording calls to EndFrame, which closes and submits them and flips the slot between 0 and
 * 1. That slot, kept in the swap chain, selects command buffers and query pool alike, while the
 * acquired image index selects framebuffers and attachments. An outdated swap chain is replaced in
 * either BeginFrame or EndFrame, so a reference to it must not be kept across those calls.
 */
#include "ZeRenderer.hpp"

#include "ImageBarrier.hpp"

#include <stdexcept>

#include <GLFW/glfw3.h>

#include "FramePlan.hpp"
#include "TextureRules.hpp"
#include "VulkanResult.hpp"
#include "WindowSettings.hpp"
#include "ZeDevice.hpp"
#include "ZePresentCapture.hpp"
#include "ZeRenderPass.hpp"
#include "ZeSwapChain.hpp"
#include "ZeTexture.hpp"
#include "ZeWorker.hpp"

namespace Zetorvin
{

namespace
{
// A transition of the first `levels` mip levels of layer 0.
VkImageMemoryBarrier ImageBarrier(VkImage image, VkImageAspectFlags aspect, uint32_t levels,
                                  VkImageLayout from, VkImageLayout to, VkAccessFlags srcAccess,
                                  VkAccessFlags dstAccess)
{
    // The qualified name is needed: inside this unnamed namespace a plain ImageBarrier would find
    // this seven-argument wrapper and not the function it forwards to. The range reads as base
    // level 0, `levels` levels, base layer 0, one layer.
    return Zetorvin::ImageBarrier(image, {aspect, 0, levels, 0, 1}, from, to, srcAccess, dstAccess);
}

// Records image barriers only; the memory and buffer barrier lists are passed as empty.
void Barrier(VkCommandBuffer commandBuffer, VkPipelineStageFlags srcStage, VkPipelineStageFlags dstStage,
             VkDependencyFlags flags, const VkImageMemoryBarrier* barriers, uint32_t count)
{
    vkCmdPipelineBarrier(commandBuffer, srcStage, dstStage, flags, 0, nullptr, 0, nullptr, count, barriers);
}
} // namespace

ZeRenderer::ZeRenderer(WindowSettings& settings, ZeDevice& zeDevice, VkExtent2D shadow)
    : windowSettings(settings), device(zeDevice), shadowExtent(shadow)
{
    // A constructor that throws gets no destructor call, so the handler has to free whatever was
    // already made. Release copes with a half-built object because handles start as null and
    // containers as empty.
    try
    {
        // Comes first because the render passes take their formats from the swap chain. A false
        // result here means there is no swap chain at all, so construction cannot go on.
        if (!RecreateSwapChain())
            throw std::runtime_error("ZETORVIN ERROR::The window was closed before it had a size");
        // Also numbers the timestamp queries, which is why the query pools are sized further down
        // and not before this loop.
        for (uint32_t passId : kCommandBufferOrder)
            CreateCommandBuffers(passId);
        frameOrder.assign(kFrameOrder.begin(), kFrameOrder.end());
        postProcessChain.assign(kPostProcessChain.begin(), kPostProcessChain.end());
        for (uint32_t passId : RenderPassIds)
            CreateRenderPass(passId);
        // Needs frameOrder filled; CreateFramebuffers in turn needs the render passes, since it
        // looks up their handles.
        CreateSyncObjects();
        CreateFramebuffers();

        VkQueryPoolCreateInfo poolInfo{};
        poolInfo.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
        poolInfo.queryType = VK_QUERY_TYPE_TIMESTAMP;
        // nextQuery has grown by 2 for each pass given command buffers, so the pool covers each
        // index handed out. After three passes, for instance, it is 6 and the indices in use are 0
        // to 5.
        poolInfo.queryCount = nextQuery + 1;
        // One pool per frame slot, so that resetting a pair for one frame leaves the results of
        // the other frame untouched.
        for (VkQueryPool& pool : queryPools)
            if (vkCreateQueryPool(device.device, &poolInfo, nullptr, &pool) != VK_SUCCESS)
                throw std::runtime_error("ZETORIVN ERROR::Failed to Create Query Pool");
    }
    catch (...)
    {
        Release();
        throw;
    }
}

ZeRenderer::~ZeRenderer()
{
    Release();
}

void ZeRenderer::Release() noexcept
{
    // Nothing of a frame may still run when its buffers, pools and swap chain go. The result is
    // not raised: this runs in the destructor, and a lost device was reported where it was first
    // seen (the waits of the frame and of the loop's end check theirs).
    (void)vkDeviceWaitIdle(device.device);
    // Both buffers of a pair come from a single allocation and are stored only once it succeeded,
    // so a non-null first entry means the second is valid too. Pairs of passes that were never set
    // up are skipped.
    for (auto& pair : commandBuffers)
        if (pair[0] != VK_NULL_HANDLE)
        {
            vkFreeCommandBuffers(device.device, device.commandPool, 2, pair.data());
            pair = {};
        }
    for (VkQueryPool& pool : queryPools)
    {
        if (pool != VK_NULL_HANDLE)
            vkDestroyQueryPool(device.device, pool, nullptr);
        pool = VK_NULL_HANDLE;
    }
    // Workers first (each is stopped and joined, its job allowed to finish), the swap chain last.
    workers.clear();
    queries.clear();
    renderPasses.clear();
    // The capture and the swap chain may go now because of the idle wait at the top; a present
    // could otherwise still be waiting on the capture's semaphore.
    lastCapture.reset();
    swapChain.reset();
}

// Allocates one command buffer per frame slot and reserves the pass's two timestamp queries. Call
// it once per pass, before the query pools are created.
void ZeRenderer::CreateCommandBuffers(uint32_t passId)
{
    VkCommandBufferAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    info.commandPool = device.commandPool;
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandBufferCount = 2;
    std::array<VkCommandBuffer, 2> buffers{};
    // The range test stands first so that a bad pass number allocates nothing and never reaches
    // the array index below.
    if (passId < FirstPassId || passId > LastPassId ||
        vkAllocateCommandBuffers(device.device, &info, buffers.data()) != VK_SUCCESS)
        throw std::runtime_error("ZETORVIN ERROR:: Failed to create Command Buffer");
    commandBuffers[passId] = buffers;
    // Queries are handed out in creation order, not by pass number: the first pass created starts
    // at 0, the second at 2, the third at 4.
    queries[passId] = std::make_shared<ZeQuery>(nextQuery);
    nextQuery += 2;
}

// Makes the render pass with the formats of the targets it draws to, worked out from the swap
// chain's colour and depth formats. The result is kept across swap-chain re-creation, which is why
// RecreateSwapChain refuses a change of format.
void ZeRenderer::CreateRenderPass(uint32_t passId)
{
    if (GetPassDraw(passId).hasRenderPass == false)
        throw std::runtime_error("ZETORIVN ERROR:: RenderPass not associated with this Command Buffer");
    const PassFormats formats = GetPassFormats(passId, Chain().colorFormat, Chain().depthFormat);
    renderPasses[passId] = std::make_shared<ZeRenderPass>(device, formats.color, formats.depth, passId);
}

// Run at construction and again for each new swap chain, as the semaphores and fences belong to
// the swap chain and go with it.
void ZeRenderer::CreateSyncObjects()
{
    if (frameOrder.empty())
        throw std::runtime_error(
            "ZETORIVN ERROR:: Cannot create Sync Objects until CommandBuffer List is created");
    ZeSwapChain& chain = Chain();
    // Created separately from the loop over the frame order: BeginFrame hands this semaphore to
    // the image acquisition.
    chain.CreateSyncObjects(AcquirePass);
    for (uint32_t passId : frameOrder)
        chain.CreateSyncObjects(passId);
}

// Files each set of framebuffers under the render pass handle of the pass named in the plan.
// BeginRenderPass finds them again by that same handle.
void ZeRenderer::CreateFramebuffers()
{
    ZeSwapChain& chain = Chain();
    for (const FramebufferPlan& plan : FramebufferPlans)
        chain.CreateFramebuffers(GetRenderPassHandle(plan.passId), plan.attachments);
}

// Raises for a pass without a render pass, so callers never get a null handle from a missing
// entry.
VkRenderPass ZeRenderer::GetRenderPassHandle(uint32_t passId) const
{
    const auto found = renderPasses.find(passId);
    if (found == renderPasses.end())
        throw std::runtime_error("ZETORIVN ERROR:: RenderPass not associated with this Command Buffer");
    return found->second->renderPass;
}

// Returns the buffer BeginFrame opened for the current frame slot. Before the first BeginFrame the
// entry is still null, and after the next one it refers to the other slot's buffer, so fetch it
// anew each frame.
VkCommandBuffer ZeRenderer::GetCommandBuffer(uint32_t passId) const
{
    // Only the sixteen passes have command buffers; anything else is refused, never indexed.
    if (passId < FirstPassId || passId > LastPassId)
        throw std::runtime_error("ZETORVIN ERROR:: No Command Buffer for this Pass");
    return activeCommandBuffers[passId];
}

const ZeQuery& ZeRenderer::QueryOf(uint32_t passId) const
{
    const auto found = queries.find(passId);
    if (found == queries.end())
        throw std::runtime_error("ZETORVIN ERROR:: No Timestamp Queries for this Pass");
    return *found->second;
}

void ZeRenderer::SettleWorkers()
{
    for (const std::shared_ptr<ZeWorker>& worker : workers)
        worker->Settle();
}

// Replaces the swap chain alone. The new one has no framebuffers or sync objects yet, so it can't
// be drawn with until CreateFramebuffers and CreateSyncObjects have run, as the constructor and
// RecreationSequence see to.
bool ZeRenderer::RecreateSwapChain()
{
    // A minimised window has no surface to present to: wait until it has a size again, or until
    // it is asked to close (the held swap chain then stays until shutdown; the loop ends as on
    // any close request).
    int32_t width = windowSettings.width;
    int32_t height = windowSettings.height;
    while (width == 0 || height == 0)
    {
        if (glfwWindowShouldClose(windowSettings.window))
            return false;
        // Sleeps until some event arrives. That event need not be a resize, so the size is read
        // again and the loop decides anew.
        glfwWaitEvents();
        width = windowSettings.width;
        height = windowSettings.height;
    }
    // Work already submitted may still use the old images, views and framebuffers; they must not
    // be destroyed before it has finished.
    CheckVkResult(vkDeviceWaitIdle(device.device), "vkDeviceWaitIdle");

    const VkExtent2D windowExtent{static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    if (!swapChain)
    {
        swapChain =
            std::make_shared<ZeSwapChain>(device, windowExtent, windowSettings.renderExtent, shadowExtent);
        return true;
    }
    // The old swap chain's read-back buffers go with it: no feedback job may still read one.
    SettleWorkers();
    // Handing the old handle to a new swap chain retires it even when that creation fails, so a
    // failure leaves the renderer without one (Chain() then refuses every use) rather than with
    // a swap chain that can no longer acquire.
    std::shared_ptr<ZeSwapChain> old = std::move(swapChain);
    // The old swap chain is passed in so its handle can be given to the driver. If this throws,
    // the local `old` frees it on the way out and swapChain stays empty.
    auto created =
        std::make_shared<ZeSwapChain>(device, windowExtent, windowSettings.renderExtent, shadowExtent, old);
    // The render passes outlive the swap chain and were built for the old formats; framebuffers in
    // another format would not match them.
    if (created->colorFormat != old->colorFormat || created->depthFormat != old->depthFormat)
        throw std::runtime_error("ZETORIVN ERROR::SwapChain Color (or Depth) Format has Changed!");
    swapChain = std::move(created);
    // The new swap chain let go of its own reference at the end of its constructor, so this frees
    // the old one unless someone outside still holds it.
    old.reset();
    return true;
}

void ZeRenderer::RecreationSequence()
{
    // Cleared before the work and not after it, so that a resize flagged while the re-creation
    // runs is kept and triggers another one at a later EndFrame.
    windowSettings.framebufferResized = false;
    try
    {
        if (!RecreateSwapChain())
            return; // closing while minimised: nothing was re-created
        // Stays true until code outside this class clears it; nothing here resets it.
        swapChainRecreated = true;
        CreateFramebuffers();
        CreateSyncObjects();
    }
    catch (...)
    {
        // Half a swap chain (without framebuffers or sync objects) is no more usable than none.
        swapChain.reset();
        throw;
    }
}

ZeSwapChain& ZeRenderer::Chain() const
{
    if (!swapChain)
        throw std::runtime_error("ZETORVIN ERROR::No Swap Chain: its re-creation failed!");
    return *swapChain;
}

// Acquires an image, then resets and opens the current slot's command buffer of each pass, whether
// or not the caller will record into it, because EndFrame closes them all.
bool ZeRenderer::BeginFrame()
{
    ZeSwapChain& chain = Chain();
    // Saved first, since the acquisition overwrites imageIndex.
    chain.previousImageIndex = chain.imageIndex;
    // Waits without a time limit. The call may return before the image is ready to be written; the
    // semaphore signals that, so the first use of the image on the GPU has to wait for it.
    const VkResult acquired =
        vkAcquireNextImageKHR(device.device, chain.swapChain, UINT64_MAX, chain.GetSemaphore(AcquirePass),
                              VK_NULL_HANDLE, &chain.imageIndex);
    chain.frameStarted = true;

    VkCommandBufferBeginInfo beginInfo{};
    beginInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    for (uint32_t passId = FirstPassId; passId <= LastPassId; ++passId)
    {
        VkCommandBuffer buffer = commandBuffers[passId][chain.currentFrame];
        activeCommandBuffers[passId] = buffer;
        // EndFrame waited for every pass of the frame, so the buffer is no longer in use.
        CheckVkResult(vkResetCommandBuffer(buffer, VK_COMMAND_BUFFER_RESET_RELEASE_RESOURCES_BIT),
                      "vkResetCommandBuffer");
        if (vkBeginCommandBuffer(buffer, &beginInfo) != VK_SUCCESS)
            throw std::runtime_error("ZETORVIN ERROR::Failed to begin recording Command Buffer");
    }

    // No image was acquired in this case. The buffers opened above stay in the recording state and
    // are reset when their slot is next begun.
    if (acquired == VK_ERROR_OUT_OF_DATE_KHR)
    {
        RecreationSequence();
        // `chain` may refer to a destroyed swap chain by now, so it must not be read here.
        return false;
    }
    // A suboptimal result still delivers a usable image, so the frame goes ahead; EndFrame
    // re-creates the swap chain if the present reports the same.
    if (acquired != VK_SUCCESS && acquired != VK_SUBOPTIMAL_KHR)
        throw std::runtime_error("ZETORVIN ERROR::Failed to acquire Swap Chain Image");
    return chain.frameStarted;
}

void ZeRenderer::BeginRenderPass(uint32_t passId)
{
    const PassDraw draw = GetPassDraw(passId);
    const VkRenderPass renderPass = GetRenderPassHandle(passId);
    // A pass may draw into framebuffers made for another pass, which are filed under that pass's
    // handle. Vulkan allows it only while the two render passes are compatible, meaning matching
    // attachment formats and sample counts.
    const VkRenderPass ownerPass = GetRenderPassHandle(draw.framebufferOwner);
    VkCommandBuffer commandBuffer = GetCommandBuffer(passId);
    const VkExtent2D extent =
        ResolvePassExtent(draw, windowSettings.renderExtent, Chain().swapChainExtent, shadowExtent);

    // Clear values are matched to attachments by position, so colours come first and depth
    // follows. Two colour clears plus depth fill slots 0, 1 and 2; a depth-only pass puts its
    // value in slot 0. More than three in total would overrun the array.
    std::array<VkClearValue, 3> clears{};
    uint32_t clearCount = 0;
    for (uint32_t i = 0; i < draw.colorClears; ++i)
        clears[clearCount++].color = {{0.0f, 0.0f, 0.0f, 1.0f}};
    if (draw.depthClear)
        clears[clearCount++].depthStencil = {1.0f, 0};

    // Has to precede vkCmdBeginRenderPass: the begin timestamp resets its queries, and Vulkan
    // forbids a query reset inside a render pass.
    WriteTimestamp(passId, false);

    VkRenderPassBeginInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    info.renderPass = renderPass;
    // Both lookups raise on a missing entry, so a pass without framebuffers fails here and not in
    // the driver.
    info.framebuffer = Chain().framebuffers.at(ownerPass).at(Chain().imageIndex);
    info.renderArea = {{0, 0}, extent};
    info.clearValueCount = clearCount;
    info.pClearValues = clearCount > 0 ? clears.data() : nullptr;
    vkCmdBeginRenderPass(commandBuffer, &info, VK_SUBPASS_CONTENTS_INLINE);

    const VkViewport viewport{0.0f, 0.0f, static_cast<float>(extent.width), static_cast<float>(extent.height),
                              0.0f, 1.0f};
    const VkRect2D scissor{{0, 0}, extent};
    vkCmdSetViewport(commandBuffer, 0, 1, &viewport);
    vkCmdSetScissor(commandBuffer, 0, 1, &scissor);
}

// Closes the command buffers, prepares a requested capture, submits and presents, replaces an
// outdated swap chain, flips the frame slot and at last delivers the capture. Call it only after a
// BeginFrame that returned true.
void ZeRenderer::EndFrame()
{
    ZeSwapChain& submitting = Chain(); // before any buffer is touched: without one, nothing was begun
    for (uint32_t passId = FirstPassId; passId <= LastPassId; ++passId)
        if (vkEndCommandBuffer(activeCommandBuffers[passId]) != VK_SUCCESS)
            throw std::runtime_error("ZETORVIN ERROR:: Failed to record Command Buffer");

    std::function<void(const CapturedImage&)> onCaptured = std::move(pendingCapture);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly; otherwise
    // the request might be served again next frame.
    pendingCapture = nullptr;
    if (onCaptured)
    {
        // A present may still wait for the previous capture's semaphore.
        if (lastCapture)
            CheckVkResult(vkDeviceWaitIdle(device.device), "vkDeviceWaitIdle");
        lastCapture.reset();
        const VkImage image = submitting.postProcessAttachments.at(SwapChainImageAttachment)
                                  .at(submitting.imageIndex)
                                  ->handles.image;
        lastCapture = std::make_unique<ZePresentCapture>(device, image, submitting.colorFormat,
                                                         submitting.swapChainExtent);
    }

    // lastCapture may still hold an older capture when none was asked for, so the pointer is
    // passed only for a frame that wants one.
    const VkResult presented = submitting.SubmitPasses(activeCommandBuffers, frameOrder, workers,
                                                       onCaptured ? lastCapture.get() : nullptr);
    if (presented == VK_ERROR_OUT_OF_DATE_KHR || presented == VK_SUBOPTIMAL_KHR ||
        windowSettings.framebufferResized)
        RecreationSequence();
    else if (presented != VK_SUCCESS)
        throw std::runtime_error("ZETORVIN ERROR::Failed to acquire Swap Chain Image");

    // Fetched again because RecreationSequence may have destroyed the swap chain `submitting`
    // refers to.
    ZeSwapChain& chain = Chain();
    chain.previousFrame = chain.currentFrame;
    chain.frameStarted = false;
    // Alternates 0, 1, 0, matching the two command buffers per pass and the two query pools.
    chain.currentFrame = 1 - chain.currentFrame;
    ++frameCounter;

    // Delivered last, when the frame is already closed, so the callback may ask for the next
    // capture without having its request overwritten.
    if (onCaptured)
        onCaptured(lastCapture->Read());
}

bool ZeRenderer::CanCapture() const
{
    const ZeSwapChain& chain = Chain();
    return (chain.imageUsage & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0 && IsCapturableFormat(chain.colorFormat);
}

void ZeRenderer::CaptureNextPresent(std::function<void(const CapturedImage&)> onCaptured)
{
    if (!CanCapture())
        throw std::runtime_error("ZETORVIN ERROR::Swap Chain images cannot be captured!");
    // Holds a single request: a second call before the next EndFrame replaces the first, whose
    // callback then never runs.
    pendingCapture = std::move(onCaptured);
}

void ZeRenderer::CaptureNextPresent(const std::string& pngPath)
{
    // The path is captured by value because the callback runs in a later EndFrame, when the
    // caller's string may be gone.
    CaptureNextPresent([pngPath](const CapturedImage& image) { WritePng(pngPath, image); });
}

// Expects the main colour, second colour and depth targets in the transfer-source layout and
// leaves them in attachment layouts. That hand-back is recorded even without a copy, because the
// following load pass depends on it.
void ZeRenderer::CopyMainColorAndDepth(VkImage colorImage, VkImage depthImage, uint32_t mipLevels)
{
    VkCommandBuffer cb = GetCommandBuffer(CopyPass);
    const ZeSwapChain& chain = Chain();
    const VkExtent2D render = windowSettings.renderExtent;
    const VkImage mainColor = chain.GetAttachmentImage(MainColorAttachment, chain.imageIndex);
    const VkImage mainDepth = chain.GetAttachmentImage(DepthAttachment, chain.imageIndex);
    const VkImage secondColor = chain.GetAttachmentImage(SecondColorAttachment, chain.imageIndex);
    const auto mainColorFormat = static_cast<VkFormat>(
        chain.sceneAttachments.at(MainColorAttachment).at(chain.imageIndex)->details.info.format);
    constexpr VkImageAspectFlags color = VK_IMAGE_ASPECT_COLOR_BIT;
    // The main depth target and its copy are in the swap chain's depth format: their barriers move
    // every aspect of it (depth and stencil together for a combined format), the copy only depth.
    const VkImageAspectFlags depth = FormatAspects(chain.depthFormat);

    WriteTimestamp(CopyPass, false);

    // Both targets must be given; with just one of them neither copy is made.
    if (colorImage != VK_NULL_HANDLE && depthImage != VK_NULL_HANDLE)
    {
        VkImageCopy region{};
        region.srcSubresource = {color, 0, 0, 1};
        region.dstSubresource = {color, 0, 0, 1};
        region.extent = {render.width, render.height, 1};

        // The undefined old layout discards the previous contents, so there are no earlier writes
        // to make available and the source access is 0. The fragment-shader source stage still
        // holds the copy back until earlier shaders have finished sampling. All mip levels move
        // together, although the copy fills level 0 alone.
        VkImageMemoryBarrier b =
            ImageBarrier(colorImage, color, mipLevels, VK_IMAGE_LAYOUT_UNDEFINED,
                         VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT);
        Barrier(cb, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                VK_DEPENDENCY_BY_REGION_BIT, &b, 1);
        vkCmdCopyImage(cb, mainColor, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, colorImage,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);

        b = ImageBarrier(depthImage, depth, 1, VK_IMAGE_LAYOUT_UNDEFINED,
                         VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT);
        Barrier(cb, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                VK_DEPENDENCY_BY_REGION_BIT, &b, 1);
        // The same region serves again with only its aspect changed. For a combined format the
        // stencil part of the target is not copied and holds nothing meaningful.
        region.srcSubresource.aspectMask = VK_IMAGE_ASPECT_DEPTH_BIT;
        region.dstSubresource.aspectMask = VK_IMAGE_ASPECT_DEPTH_BIT;
        vkCmdCopyImage(cb, mainDepth, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, depthImage,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);

        // The copy target shares the main target's format (a copy between images of one
        // format); the swap chain's own format has nothing to do with either.
        device.GenerateMipmaps(colorImage, mainColorFormat, static_cast<int32_t>(render.width),
                               static_cast<int32_t>(render.height), mipLevels, cb);

        // Makes the copied depth visible to fragment shaders that sample it later.
        b = ImageBarrier(depthImage, depth, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                         VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT,
                         VK_ACCESS_SHADER_READ_BIT);
        Barrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, &b, 1);
    }

    // Hand the main targets back to the sorted pass, whose load render pass expects them as
    // attachments.
    const std::array<VkImageMemoryBarrier, 2> colors{
        ImageBarrier(mainColor, color, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                     VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_ACCESS_TRANSFER_READ_BIT,
                     VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT),
        ImageBarrier(secondColor, color, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                     VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_ACCESS_TRANSFER_READ_BIT,
                     VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT)};
    // The second colour target is not copied above but sits in the same transfer-source layout, so
    // it has to be moved back as well.
    Barrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
            VK_DEPENDENCY_BY_REGION_BIT, colors.data(), 2);
    const VkImageMemoryBarrier d = ImageBarrier(
        mainDepth, depth, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
        VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, VK_ACCESS_TRANSFER_READ_BIT,
        VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT);
    // Depth is loaded and tested in the early stage and may be tested and written in the late one,
    // so both have to wait for the transfer.
    Barrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT,
            VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT,
            VK_DEPENDENCY_BY_REGION_BIT, &d, 1);

    WriteTimestamp(CopyPass, true);
}

std::unique_ptr<BindingInfo> ZeRenderer::MakeAttachmentBindingInfo(uint32_t attachmentId,
                                                                   uint32_t stageFlags) const
{
    auto binding = std::make_unique<BindingInfo>();
    binding->descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    binding->stageFlags = stageFlags;
    binding->dynamic = true;
    // One descriptor per attachment copy, as many as the swap chain has images.
    const ZeSwapChain& chain = Chain();
    // The descriptors hold views of the current swap chain, so a binding made here has to be made
    // again after a re-creation, when the image count may differ as well.
    const uint32_t copies = chain.GetImageCount();
    binding->infos.resize(copies);
    for (uint32_t copy = 0; copy < copies; ++copy)
        binding->infos[copy].image = chain.GetAttachmentImageInfo(attachmentId, copy);
    return binding;
}

void ZeRenderer::AddWorker()
{
    workers.push_back(std::make_shared<ZeWorker>());
}

// Records into the pass's own command buffer and the current slot's pool. The begin stamp must
// come before the end stamp, because it resets both queries; the end stamp resets nothing and may
// therefore sit inside a render pass.
void ZeRenderer::WriteTimestamp(uint32_t passId, bool isEnd)
{
    const ZeQuery& query = QueryOf(passId);
    VkCommandBuffer commandBuffer = GetCommandBuffer(passId);
    VkQueryPool pool = queryPools[Chain().currentFrame];
    if (!isEnd)
    {
        // Outside any render pass: the pair is reset here, so no pool-wide reset is needed.
        vkCmdResetQueryPool(commandBuffer, pool, query.start, 2);
        vkCmdWriteTimestamp(commandBuffer, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, pool, query.start);
    }
    else
    {
        vkCmdWriteTimestamp(commandBuffer, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, pool, query.end);
    }
}

// Returns the time between two timestamps and blocks until both are available. Ask only for
// queries whose timestamps were submitted, since the wait has no time limit.
float ZeRenderer::GetQueryTimeMs(uint32_t first, uint32_t second) const
{
    VkQueryPool pool = queryPools[Chain().currentFrame];
    constexpr VkQueryResultFlags flags = VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT;
    std::array<uint64_t, 2> ticks{};
    // Ticks of `count` queries from `query` on; an error raises, a result not ready is reported.
    auto read = [&](uint32_t query, uint32_t count, uint64_t* into)
    {
        return CheckVkResult(vkGetQueryPoolResults(device.device, pool, query, count,
                                                   count * sizeof(uint64_t), into, sizeof(uint64_t), flags),
                             "vkGetQueryPoolResults") == VK_NOT_READY;
    };
    bool notReady = false;
    // With first = 4 and kWholePair, queries 4 and 5 are read together. Otherwise the two may
    // belong to different passes, such as 4 and 11, and need a read each.
    if (second == kWholePair)
        notReady = read(first, 2, ticks.data());
    else
    {
        const bool firstNotReady = read(first, 1, &ticks[0]);
        notReady = read(second, 1, &ticks[1]) || firstNotReady;
    }
    if (notReady)
        throw std::runtime_error("ZETORVIN ERROR:: Query NOT Ready in time...");
    // The driver counts in ticks; timestampPeriod gives the nanoseconds per tick on this device.
    return TicksToMilliseconds(ticks[0], ticks[1], device.properties.limits.timestampPeriod);
}

float ZeRenderer::GetPassTime(TimingStat& stat) const
{
    // Between samples the row shows its kept value, which avoids the blocking query read on those
    // frames.
    if (timingSampleCounter != 0)
        return ShownValue(stat);
    const ZeQuery& start = QueryOf(stat.startPass);
    // An endPass of 0 marks a row about a single pass, so its own queries serve as both start and
    // end.
    const QuerySpan span = SelectQueries(stat, start, stat.endPass == 0 ? start : QueryOf(stat.endPass));
    return RecordSample(stat, GetQueryTimeMs(span.first, span.second), timingHistoryIndex);
}

} // namespace Zetorvin
