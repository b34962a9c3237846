#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <vulkan/vulkan.h>

#include "BindingInfo.hpp"
#include "CaptureRules.hpp"
#include "PassIds.hpp"
#include "PassSubmitInfo.hpp"
#include "TimingStat.hpp"
#include "ZeQuery.hpp"

namespace Zetorvin
{

struct WindowSettings;
class ZeDevice;
class ZeSwapChain;
class ZePresentCapture;
class ZeRenderPass;
class ZeWorker;
class ZeCamera;

// The per-frame record handed to material binding and drawing.
struct FrameInfo
{
    int32_t frameIndex = 0;
    int32_t imageIndex = 0;
    uint32_t frameCounter = 0;
    float deltaTime = 0.0f;
    float time = 0.0f;
    ZeCamera* camera = nullptr;
};

// The frame manager: the swap chain with its attachments, one render pass per drawing pass, two
// command buffers and a timestamp pair per pass, the two query pools and the worker list.
// BeginFrame acquires an image and opens every pass's command buffer; the caller records each
// pass; EndFrame submits the passes as a chain, presents and re-creates the swap chain when the
// window changed. Main thread only.
class ZeRenderer
{
public:
    ZeRenderer(WindowSettings& windowSettings, ZeDevice& device, VkExtent2D shadowExtent);
    ~ZeRenderer();
    ZeRenderer(const ZeRenderer&) = delete;
    ZeRenderer& operator=(const ZeRenderer&) = delete;

    // False when the swap chain was out of date and has been re-created: record nothing and do
    // not call EndFrame in this iteration.
    bool BeginFrame();
    VkCommandBuffer GetCommandBuffer(uint32_t passId) const;
    // Writes the pass's begin timestamp, begins its render pass and sets viewport and scissor.
    // The caller draws, writes the end timestamp and ends the render pass.
    void BeginRenderPass(uint32_t passId);
    void EndFrame();

    VkRenderPass GetRenderPassHandle(uint32_t passId) const;
    // Records the copy pass (13): main colour and depth of the current image into the given
    // targets, the colour target's mip chain, and the main targets handed back to the sorted
    // pass. With null targets only the hand-back is recorded.
    void CopyMainColorAndDepth(VkImage colorImage, VkImage depthImage, uint32_t mipLevels);
    // A dynamic binding sampling a pass-output attachment, one descriptor per attachment copy.
    std::unique_ptr<BindingInfo> MakeAttachmentBindingInfo(uint32_t attachmentId, uint32_t stageFlags) const;
    void AddWorker();

    // The next frame that EndFrame presents is also copied out of its swap-chain image, after
    // the last pass and before the present, and handed to `onCaptured` as RGBA once presented.
    // Raises when the swap chain's images cannot be copied from (the surface offers no transfer
    // source usage, or their format is not an 8-bit four-channel one).
    void CaptureNextPresent(std::function<void(const CapturedImage&)> onCaptured);
    // The same, written to a PNG file.
    void CaptureNextPresent(const std::string& pngPath);
    bool CanCapture() const;

    void WriteTimestamp(uint32_t passId, bool isEnd);
    // `second` kWholePair: the pair first, first + 1 in one read.
    float GetQueryTimeMs(uint32_t first, uint32_t second) const;
    // The value a timing row shows; on sampling frames it first reads a new sample.
    float GetPassTime(TimingStat& stat) const;

    // Internal steps, reachable for tests.
    // False, with nothing changed, when the window was asked to close while it had no size.
    bool RecreateSwapChain();
    // Clears the resize flag, re-creates the swap chain, sets swapChainRecreated and makes its
    // framebuffers and sync objects; does nothing more when the re-creation ended on a close
    // request.
    void RecreationSequence();
    void CreateCommandBuffers(uint32_t passId);
    void CreateRenderPass(uint32_t passId);
    void CreateSyncObjects();
    void CreateFramebuffers();
    // Lets every feedback job that may read a read-back buffer of the current swap chain finish
    // (a posted job that never started is withdrawn), so the swap chain can be released.
    void SettleWorkers();

    WindowSettings& windowSettings;
    ZeDevice& device;
    std::shared_ptr<ZeSwapChain> swapChain;
    std::unordered_map<uint32_t, std::shared_ptr<ZeRenderPass>> renderPasses;
    std::array<std::array<VkCommandBuffer, 2>, LastPassId + 1> commandBuffers{};
    PassCommandBuffers activeCommandBuffers{};
    std::vector<uint32_t> frameOrder;
    std::vector<uint32_t> postProcessChain;
    bool swapChainRecreated = false;
    VkExtent2D shadowExtent;
    std::unordered_map<uint32_t, std::shared_ptr<ZeQuery>> queries;
    uint32_t nextQuery = 0;
    std::array<VkQueryPool, 2> queryPools{};
    std::vector<std::shared_ptr<ZeWorker>> workers;
    uint64_t frameCounter = 0;
    std::function<void(const CapturedImage&)> pendingCapture;
    // The last capture, whose semaphore a present may still wait for: released only once the
    // device is idle.
    std::unique_ptr<ZePresentCapture> lastCapture;

private:
    // The held swap chain; raises when a failed re-creation left none.
    ZeSwapChain& Chain() const;
    const ZeQuery& QueryOf(uint32_t passId) const;
    void Release() noexcept;
};

} // namespace Zetorvin
