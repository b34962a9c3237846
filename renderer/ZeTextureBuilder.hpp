#pragma once

#include "ZeTexture.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zetorvin
{

// Gathers one texture: texels from files (or a uniform fill for render targets), the usage its
// kind asks for, and the image and views the texture's constructor makes through it. Used once,
// then discarded; whatever it still holds when it is destroyed is released.
class ZeTexture::Builder
{
public:
    Builder(ZeDevice& device, const TextureInfo& info);
    Builder(ZeDevice& device, RenderTargetInfo description);
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // Decodes one TGA or PNG file to 8-bit RGBA and appends its texels; `details` then
    // describes this file. The vertical-flip setting of the decoder is global and stays. A file
    // whose header gives a side beyond the device's limit for the kind is refused before any
    // texel is decoded.
    void LoadFile(const std::string& path, bool flipVertically);
    // Sets aspect, usage, image and view type, create flags and layer count from the kind.
    void SetUsageByType();
    // Image, device-local memory, upload through a staging buffer, mip chain; every level ends
    // in SHADER_READ_ONLY_OPTIMAL.
    void CreateImage();
    // The main view (all levels) or the single-level view mipViews[mip].
    void CreateImageView(int32_t mip, bool singleLevel);
    // The attachment view of a target whose main view does not show every aspect; nothing for
    // any other texture.
    void CreateAttachmentView();

    // The image and view format: the entry's, or the kind's default.
    VkFormat Format() const;
    // Destroys every handle still held (a foreign image excepted).
    void Release();

    // Appended to a cube map's stem, in layer order.
    static inline const std::array<std::string, 6> faceSuffixes{"_Right.png",  "_Left.png",  "_Top.png",
                                                                "_Bottom.png", "_Front.png", "_Back.png"};
    std::vector<uint32_t> pixels; // RGBA8 texels, red in the lowest byte; cube faces one after another
    // When set, every texel of every layer is this value and `pixels` stays empty: a render
    // target's uniform content needs no host copy besides the staging buffer.
    std::optional<uint32_t> fillTexel;
    ZeDevice& device;
    Details details;
    Handles handles;
    bool imageNotOwned = false;
    VkImageAspectFlags aspectMask = 0;
    VkImageUsageFlags usage = 0;
    VkImageType imageType = VK_IMAGE_TYPE_1D;
    VkImageViewType viewType = VK_IMAGE_VIEW_TYPE_1D;
    VkImageCreateFlags createFlags = 0;
    uint32_t layerCount = 0;

private:
    void CheckDeviceSupport(VkFormat format) const;
};

} // namespace Zetorvin
