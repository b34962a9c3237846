#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <vulkan/vulkan.h>

#include "PassIds.hpp"

// The fixed plan of the sixteen-pass frame as plain data: which passes exist, in which order
// they are created, recorded and submitted, what each one waits for, which framebuffer and
// extent it renders with and what it clears. The renderer and the submission chain only read it.
namespace Zetorvin
{

inline constexpr uint32_t kPassCount = LastPassId;

// Order in which the command buffers (and so the query pairs) are made.
inline constexpr std::array<uint32_t, kPassCount> kCommandBufferOrder{1, 2,  4,  3,  5,  6,  7,  8,
                                                                      9, 10, 11, 12, 13, 14, 15, 16};
// Submission order of one frame.
inline constexpr std::array<uint32_t, kPassCount> kFrameOrder{15, 16, 2, 4,  1,  13, 12, 5,
                                                              6,  7,  8, 11, 10, 9,  3,  14};
// The bloom and final post-process passes in recording order.
inline constexpr std::array<uint32_t, 8> kPostProcessChain{5, 6, 7, 8, 11, 10, 9, 3};
// The thirteen render passes (RenderPassIds) and the framebuffer plan (FramebufferPlans) are in
// PassIds.hpp.

// What a submission of the pass waits for: its predecessor's semaphore (after the host waited
// for the predecessor's fence) at `stage`, the stage at which the pass first reads what the
// predecessor wrote; pass 3 also waits for the acquisition semaphore at `acquireStage`, where it
// first writes the acquired image; the first pass (15) waits for nothing.
struct PassWait
{
    uint32_t predecessor = 0; // 0 with `first` set: nothing to wait for
    bool first = false;
    bool waitsForAcquire = false;
    VkPipelineStageFlags stage = 0;
    bool computeQueue = false;             // submitted to the compute queue instead of the graphics queue
    VkPipelineStageFlags acquireStage = 0; // with waitsForAcquire only
};

// The fixed predecessor table; none for a PassId outside 1 to 16.
std::optional<PassWait> GetPassWait(uint32_t passId);

// How a pass's render area is sized.
enum class PassExtent : uint32_t
{
    None,      // no render pass
    Render,    // the fixed render extent shifted right by `shift`
    SwapChain, // the swap-chain images
    Shadow,    // the shadow map
};

struct PassDraw
{
    bool hasRenderPass = false;
    uint32_t framebufferOwner = 0; // the pass whose framebuffers BeginRenderPass uses
    PassExtent extent = PassExtent::None;
    uint32_t shift = 0;
    uint32_t colorClears = 0; // colour clear values, before the depth one
    bool depthClear = false;
};

// The pass table; a pass without a render pass (2, 13, 16) or an unknown id has hasRenderPass false.
PassDraw GetPassDraw(uint32_t passId);

// The pass's render area from the three extents the frame knows.
VkExtent2D ResolvePassExtent(const PassDraw& draw, VkExtent2D renderExtent, VkExtent2D swapChainExtent,
                             VkExtent2D shadowExtent);
// Formats the render pass of a pass is made for. Only the passes that write the swap-chain image
// (3 and the UI pass 14) take the swap chain's colour format, whatever the desktop offers; the
// scene's own targets keep their catalogue formats ("Main" for the main and sorted passes,
// "PostProcess", "Visibility", "Shadow"), so the hologram is drawn at 8 bits per channel and the
// copy pass copies between images of one format. The main depth target takes the depth format
// the swap chain chose, as does every image made to agree with it.
struct PassFormats
{
    VkFormat color = VK_FORMAT_UNDEFINED;
    VkFormat depth = VK_FORMAT_UNDEFINED;
};
PassFormats GetPassFormats(uint32_t passId, VkFormat swapChainColor, VkFormat swapChainDepth);

} // namespace Zetorvin
