#pragma once

// The texture builder's decisions as plain functions over plain data: what each texture kind
// makes, the format and mip chain an entry gets, the content of a fresh render target, the
// single-level views of a mip texture, and whether a TGA or PNG file holds all the data it
// promises (stb_image fills a short TGA with zeros instead of failing).

#include "TextureInfo.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <vulkan/vulkan.h>

namespace Zetorvin
{

struct TextureKindUsage
{
    VkImageAspectFlags aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
    VkImageUsageFlags usage = 7;
    VkImageType imageType = VK_IMAGE_TYPE_2D;
    VkImageViewType viewType = VK_IMAGE_VIEW_TYPE_2D;
    VkImageCreateFlags createFlags = 0;
    uint32_t layerCount = 1;
    VkFormat defaultFormat = VK_FORMAT_R8G8B8A8_SRGB;
};

// The kind's row; none for kind 6 (a cube view over one layer without the cube-compatible flag
// is no valid image) and for unknown kinds.
std::optional<TextureKindUsage> UsageForKind(uint32_t kind);

// The entry's own format, or the kind's default when the entry gives 0.
VkFormat ResolveFormat(const TextureInfo& info, const TextureKindUsage& usage);

// floor(log2(max(width, height))) + 1; 0 for an empty extent.
uint32_t FullMipCount(uint32_t width, uint32_t height);

// Every aspect an image of the format has: depth and stencil together for the combined formats,
// depth or stencil alone for the others of the kind, colour for the rest. Barriers and layout
// transitions cover all of them (a combined format's two aspects move together).
VkImageAspectFlags FormatAspects(VkFormat format);

// A depth/stencil attachment takes every aspect of its image, while a sampled view may show only
// one: a target whose format has more aspects than its main view (a combined depth/stencil
// format) gets a second view of all aspects, level 0, for framebuffers. None when the main view
// serves both.
std::optional<VkImageAspectFlags> AttachmentViewAspects(VkFormat format, VkImageAspectFlags viewAspect,
                                                        VkImageUsageFlags usage);

// The 32-bit staging value of every texel of a fresh render target: all-ones bytes, except for
// 32-bit float depth (with or without stencil), where all-ones is a NaN that a depth copy must
// not write; 1.0 (the far plane) is the nearest sound value.
uint32_t RenderTargetFillTexel(VkFormat format);

// The clear value that leaves every texel of a target of `format` exactly as a copy of the
// 32-bit `fillTexel` would (depth from its low 16 or 24 bits or its float bits, stencil 0, each
// byte of an 8-bit-per-channel colour format as one channel). None for formats whose texels a
// 32-bit fill does not describe; those keep the staging upload.
std::optional<VkClearValue> RenderTargetClearValue(VkFormat format, uint32_t fillTexel);

// The mip level that each of the four single-level views shows. A chain shorter than four
// levels repeats its smallest level, so every view exists and shows a level that exists.
std::array<uint32_t, 4> SingleLevelViewLevels(uint32_t mipLevels);

// The texture's sampler: the entry's filter and address mode, linear mip blending, anisotropy
// at the given maximum, no compare, LOD 0 to the level count, opaque black border.
VkSamplerCreateInfo MakeSamplerInfo(const TextureInfo& info, uint32_t mipLevels, float maxAnisotropy);

// The longest side that an image file's texels may have on a device of these limits, checked
// against the file's header before a texel is decoded: maxImageDimensionCube for the faces of a
// kind whose image is cube-compatible, maxImageDimension2D for any other kind (an unknown kind
// included; it is refused once the texture's usage is set).
uint32_t FileImageDimensionLimit(const VkPhysicalDeviceLimits& limits, uint32_t kind);

// Why an image of width x height texels cannot be made within maxWidth x maxHeight: "is W x H
// texels, beyond the device's limit of MW x MH"; empty when it fits.
std::string OversizeReason(uint32_t width, uint32_t height, uint32_t maxWidth, uint32_t maxHeight);

// True when the TGA data holds the header, the id field, the colour map and every pixel (for
// run-length images: every packet) that the header describes.
bool TgaDataComplete(std::span<const uint8_t> data);

// True when the data starts with the PNG signature.
bool IsPngData(std::span<const uint8_t> data);

// True when the PNG data is a chain of whole chunks up to and including IEND: every chunk's
// length, type, data and CRC lie inside the file. (stb_image reserves memory for a chunk's
// stated length before it reads the chunk, so a few bytes could otherwise ask for 2 GiB.)
bool PngChunksComplete(std::span<const uint8_t> data);

} // namespace Zetorvin
