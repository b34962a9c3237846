#pragma once

#include "BindingInfo.hpp"
#include "RenderTargetInfo.hpp"
#include "TextureInfo.hpp"
#include "ZeBuffer.hpp"

#include <cstdint>
#include <memory>
#include <vector>

#include <vulkan/vulkan.h>

#include "LiveObjects.hpp"

namespace Zetorvin
{

class ZeDevice;

// One sampled (or storage) image with its memory, a view over all its mip levels, optional
// single-level views of the first four levels, a sampler and, for read-back targets, the
// host-visible staging buffer that stays attached to it. Always made through a Builder. A
// wrapped foreign image (a swap-chain image) gets its own view and sampler but is never
// destroyed by the texture.
class ZeTexture
{
public:
    using Details = RenderTargetInfo;

    struct Handles
    {
        VkImage image = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        VkSampler sampler = VK_NULL_HANDLE;
        VkImageView view = VK_NULL_HANDLE; // all mip levels
        // Every aspect of a combined depth/stencil target, for framebuffers (the main view shows
        // depth alone, as sampling needs); null when the main view serves as the attachment too.
        VkImageView attachmentView = VK_NULL_HANDLE;
        std::vector<VkImageView> mipViews; // levels 0 to 3 when generateMips, else empty
        std::unique_ptr<ZeBuffer> staging; // kept only for read-back targets (still mapped)
    };

    class Builder;

    // Creates what the builder lacks (image and memory unless the image is foreign, the views,
    // the sampler) and takes over the builder's handles and details. On failure everything the
    // builder holds is released before the error leaves.
    ZeTexture(ZeDevice& device, Builder& builder);
    ~ZeTexture();
    ZeTexture(const ZeTexture&) = delete;
    ZeTexture& operator=(const ZeTexture&) = delete;

    // The view a framebuffer binds: the attachment view when there is one, else the main view.
    VkImageView AttachmentView() const
    {
        return handles.attachmentView != VK_NULL_HANDLE ? handles.attachmentView : handles.view;
    }

    ZeDevice& device;
    Details details;
    Handles handles;
    bool imageNotOwned = false;
    LiveCounter<LiveKind::Texture> liveCounter;
};

// A render target from its description; every byte starts as 0xFF (32-bit float depth starts
// at 1.0, see RenderTargetFillTexel).
std::unique_ptr<ZeTexture> CreateRenderTargetTexture(ZeDevice& device, RenderTargetInfo description);

// `count` independent render targets from one description; none when count is 0 or less.
std::vector<std::shared_ptr<ZeTexture>>
CreateRenderTargetTextures(ZeDevice& device, const RenderTargetInfo& description, int32_t count);

// A cube map from the six face files "Resources/Textures/" + name + suffix, not flipped; the
// faces must be square and of one size.
std::unique_ptr<ZeTexture> CreateCubeMapTexture(ZeDevice& device, const TextureInfo& info);

// One material binding over the textures in list order: storage images in the GENERAL layout,
// or combined image samplers in SHADER_READ_ONLY_OPTIMAL; `firstLevelView` binds each texture's
// level-0 view instead of its main view (the texture must have been made with generateMips).
std::unique_ptr<BindingInfo> MakeTextureBindingInfo(const std::vector<std::shared_ptr<ZeTexture>>& textures,
                                                    uint32_t stageFlags, bool storage, bool firstLevelView);

} // namespace Zetorvin

#include "ZeTextureBuilder.hpp"
