/*
 * Lists the passes of the bloom chain as data and turns each row into a material. The chain runs
 * from the second colour attachment down to the sixteenth-size one, back up to the half-size one,
 * and ends by combining that with the main colour. One map of attachment descriptions is threaded
 * through the row loop, so a row finds what an earlier row made.
 */
#include "PostProcessMaterials.hpp"

#include "BindingInfo.hpp"
#include "PassIds.hpp"
#include "ZeRenderer.hpp"

namespace ZetorvinTest
{

using namespace Zetorvin;

const std::vector<PostProcessRow>& PostProcessRows()
{
    // A row's attachments are what its pass reads, not what it writes: the quarter pass reads the
    // half-size image.
    static const std::vector<PostProcessRow> rows = {
        {"PostProcessMaterial", PostProcessPass, "PostProcess", {MainColorAttachment, BloomHalfAttachment}},
        {"BlurDownHalfMaterial", BloomDownHalfPass, "DownsampleBlur", {SecondColorAttachment}},
        {"BlurDownQuarterMaterial", BloomDownQuarterPass, "DownsampleBlur", {BloomHalfAttachment}},
        {"BlurDownEighthMaterial", BloomDownEighthPass, "DownsampleBlur", {BloomQuarterAttachment}},
        {"BlurDownSixteenthMaterial", BloomDownSixteenthPass, "DownsampleBlur", {BloomEighthAttachment}},
        {"BlurUpEighthMaterial", BloomUpEighthPass, "UpsampleBlur", {BloomSixteenthAttachment}},
        {"BlurUpQuarterMaterial", BloomUpQuarterPass, "UpsampleBlur", {BloomEighthAttachment}},
        {"BlurUpHalfMaterial", BloomUpHalfPass, "UpsampleBlur", {BloomQuarterAttachment}},
    };
    return rows;
}

MaterialCreateInfo PostProcessCreateInfo(ZeRenderer& renderer, const PostProcessRow& row,
                                         std::map<uint32_t, std::shared_ptr<BindingInfo>>& shared,
                                         const std::shared_ptr<BindingInfo>& bloom)
{
    MaterialCreateInfo info(renderer.GetRenderPassHandle(row.passId), 0, 5, VK_SHADER_STAGE_FRAGMENT_BIT,
                            VK_CULL_MODE_BACK_BIT);
    info.AddVertexShader("PostProcess");
    info.AddFragmentShader(row.fragmentShader);
    for (uint32_t attachment : row.attachments)
    {
        // The lookup inserts an empty pointer for a new attachment, and the reference lets the
        // next step fill that slot. BloomHalfAttachment is described for the first row and found
        // again by BloomDownQuarterPass.
        auto& binding = shared[attachment];
        if (!binding)
            binding = renderer.MakeAttachmentBindingInfo(attachment, VK_SHADER_STAGE_FRAGMENT_BIT);
        info.bindings.push_back(binding);
    }
    // The position in the list is the binding number, so the uniforms land at 2 for the final pass
    // and at 1 for the blurs.
    info.bindings.push_back(bloom);
    return info;
}

std::map<uint32_t, std::unique_ptr<ZeMaterial>>
MakePostProcessMaterials(ZeDevice& device, ZeRenderer& renderer, const UniformSet& bloomBuffers)
{
    std::shared_ptr<BindingInfo> bloom = MakeUniformBindingInfo(bloomBuffers, VK_SHADER_STAGE_FRAGMENT_BIT);
    std::map<uint32_t, std::shared_ptr<BindingInfo>> attachments;
    std::map<uint32_t, std::unique_ptr<ZeMaterial>> materials;
    for (const PostProcessRow& row : PostProcessRows())
        materials[row.passId] =
            ZeMaterial::Create(device, PostProcessCreateInfo(renderer, row, attachments, bloom));
    return materials;
}

float SpreadFactor(uint32_t passId, float downsampleSpread, float upsampleSpread)
{
    // The factor is the divisor of the image the pass reads: BloomUpEighthPass reads the
    // sixteenth-size image, so 16.
    switch (passId)
    {
    case BloomDownHalfPass:
        return 1.0f * downsampleSpread;
    case BloomDownQuarterPass:
        return 2.0f * downsampleSpread;
    case BloomDownEighthPass:
        return 4.0f * downsampleSpread;
    case BloomDownSixteenthPass:
        return 8.0f * downsampleSpread;
    case BloomUpEighthPass:
        return 16.0f * upsampleSpread;
    case BloomUpQuarterPass:
        return 8.0f * upsampleSpread;
    case BloomUpHalfPass:
        return 4.0f * upsampleSpread;
    case PostProcessPass:
        return 2.0f * upsampleSpread;
    // A pass outside the chain gets 1 and ignores both spreads.
    default:
        return 1.0f;
    }
}

} // namespace ZetorvinTest
