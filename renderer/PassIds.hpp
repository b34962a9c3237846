#pragma once

// The numbers of the fixed frame: the sixteen passes and the ten pass-output attachments.
// Both are plain unsigned numbers throughout the renderer (map keys, table entries), so the
// enumerations are unscoped and convert to u32 without casts.

#include <array>
#include <cstdint>
#include <span>

namespace Zetorvin
{

enum PassId : uint32_t
{
    AcquirePass = 0, // keys the image-acquisition semaphore and fence, records nothing
    MainPass = 1,
    ComputePass = 2,
    PostProcessPass = 3,
    ShadowPass = 4,
    BloomDownHalfPass = 5,
    BloomDownQuarterPass = 6,
    BloomDownEighthPass = 7,
    BloomDownSixteenthPass = 8,
    BloomUpHalfPass = 9,
    BloomUpQuarterPass = 10,
    BloomUpEighthPass = 11,
    SortedPass = 12,
    CopyPass = 13,
    UIPass = 14,
    VisibilityPass = 15,
    ReadBackPass = 16,
};

enum AttachmentId : uint32_t
{
    MainColorAttachment = 1,
    DepthAttachment = 2,
    SecondColorAttachment = 3,
    ShadowAttachment = 4,
    SwapChainImageAttachment = 5,
    BloomHalfAttachment = 6,
    BloomQuarterAttachment = 7,
    BloomEighthAttachment = 8,
    BloomSixteenthAttachment = 9,
    VisibilityAttachment = 10,
};

constexpr uint32_t FirstPassId = 1;
constexpr uint32_t LastPassId = 16;
constexpr uint32_t FirstAttachmentId = 1;
constexpr uint32_t LastAttachmentId = 10;

// The thirteen passes that draw through a render pass, in the order the renderer makes them.
// Passes 2, 13 and 16 record without one.
constexpr std::array<uint32_t, 13> RenderPassIds = {ShadowPass,          MainPass,
                                                    BloomDownHalfPass,   BloomDownQuarterPass,
                                                    BloomDownEighthPass, BloomDownSixteenthPass,
                                                    BloomUpHalfPass,     BloomUpQuarterPass,
                                                    BloomUpEighthPass,   PostProcessPass,
                                                    SortedPass,          UIPass,
                                                    VisibilityPass};

// The passes that own framebuffers and the attachments each binds, in attachment order. The
// bloom upsampling passes draw into the downsampling passes' framebuffers and the UI pass into
// the final post-process's; they own none.
struct FramebufferPlan
{
    uint32_t passId;
    std::span<const uint32_t> attachments;
};

namespace Detail
{
constexpr std::array<uint32_t, 1> ShadowTargets = {ShadowAttachment};
constexpr std::array<uint32_t, 3> MainTargets = {MainColorAttachment, SecondColorAttachment, DepthAttachment};
constexpr std::array<uint32_t, 1> VisibilityTargets = {VisibilityAttachment};
constexpr std::array<uint32_t, 1> SwapChainTargets = {SwapChainImageAttachment};
constexpr std::array<uint32_t, 1> BloomHalfTargets = {BloomHalfAttachment};
constexpr std::array<uint32_t, 1> BloomQuarterTargets = {BloomQuarterAttachment};
constexpr std::array<uint32_t, 1> BloomEighthTargets = {BloomEighthAttachment};
constexpr std::array<uint32_t, 1> BloomSixteenthTargets = {BloomSixteenthAttachment};
} // namespace Detail

constexpr std::array<FramebufferPlan, 9> FramebufferPlans = {{
    {ShadowPass, Detail::ShadowTargets},
    {MainPass, Detail::MainTargets},
    {SortedPass, Detail::MainTargets},
    {VisibilityPass, Detail::VisibilityTargets},
    {PostProcessPass, Detail::SwapChainTargets},
    {BloomDownHalfPass, Detail::BloomHalfTargets},
    {BloomDownQuarterPass, Detail::BloomQuarterTargets},
    {BloomDownEighthPass, Detail::BloomEighthTargets},
    {BloomDownSixteenthPass, Detail::BloomSixteenthTargets},
}};

} // namespace Zetorvin
