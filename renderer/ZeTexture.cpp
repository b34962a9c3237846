/*
 * Turns gathered texels, or one fill value, into a Vulkan image with memory, views and a sampler,
 * and destroys them again. A Builder takes a description, LoadFile or fillTexel supplies the
 * content, SetUsageByType settles usage and layer count, and the ZeTexture constructor then runs
 * the Create steps on the builder's handles. Those handles stay with the builder until the
 * constructor's last statements move them over, so a failure on the way is cleaned up by Release.
 * The makers at the end wrap this order for render targets and cube maps, and
 * MakeTextureBindingInfo describes finished textures for a descriptor binding.
 */
#include "ZeTexture.hpp"

#include "ImageDecode.hpp"
#include "ResourcePaths.hpp"
#include "TextureRules.hpp"
#include "ZeDevice.hpp"

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace Zetorvin
{

namespace
{
// Names the file that was opened, so that a user started elsewhere sees which one and where, and
// the reason when one is known.
[[noreturn]] void FailLoad(const std::string& path, const std::string& reason)
{
    throw std::runtime_error("ZETORVIN ERROR::Failed to load Texture File! [" + path + "]" +
                             (reason.empty() ? "" : ": " + reason));
}

// An image larger than the device makes: `oversize` is OversizeReason's size and limit.
[[noreturn]] void FailSize(const std::string& name, const std::string& oversize)
{
    throw std::runtime_error("ZETORVIN ERROR::Failed to Create Image! [" + name + "] " + oversize);
}

[[noreturn]] void FailGathered()
{
    throw std::runtime_error("ZETORVIN ERROR::Details or Data have not been properly gathered");
}

// The working folder as a failed load names it: the one the catalogue reads, or, where its
// name cannot be spelt in the code page (which makes that reading throw on Windows), its UTF-8
// spelling. Asked for only once a load has failed.
std::string WorkingFolderForMessage()
{
    try
    {
        return ResourcePaths::WorkingDirectory();
    }
    catch (const std::exception&)
    {
        // u8string yields char8_t characters, which do not convert to std::string, so the bytes
        // are copied one by one.
        const std::u8string name = std::filesystem::current_path().u8string();
        return std::string(name.begin(), name.end());
    }
}

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::string reason;
    // The folder function is handed over uncalled, so a read that succeeds never pays for it.
    std::optional<std::vector<uint8_t>> bytes = ReadImageFile(path, &reason, WorkingFolderForMessage);
    if (!bytes)
        FailLoad(path, reason);
    // Returning *bytes without the move would copy the whole file, since it is the content of an
    // optional and not a local.
    return std::move(*bytes);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Builder

ZeTexture::Builder::Builder(ZeDevice& device, const TextureInfo& info) : device(device)
{
    // Only the info part is known here; size, channels and path come from LoadFile.
    details.info = info;
}

ZeTexture::Builder::Builder(ZeDevice& device, RenderTargetInfo description)
    : device(device), details(std::move(description))
{
}

// After a successful ZeTexture construction the handles are all null, so this destroys nothing the
// texture now owns.
ZeTexture::Builder::~Builder()
{
    Release();
}

// May run twice on one builder, first from the constructor's catch and then from the destructor,
// so every handle is reset once it is destroyed. Views go before the image they look at, and the
// image before the memory bound to it. Nothing here waits for the device.
void ZeTexture::Builder::Release()
{
    VkDevice vk = device.device;
    for (VkImageView& mipView : handles.mipViews)
    {
        if (mipView)
            vkDestroyImageView(vk, mipView, nullptr);
        mipView = VK_NULL_HANDLE;
    }
    handles.mipViews.clear();
    if (handles.attachmentView)
        vkDestroyImageView(vk, handles.attachmentView, nullptr);
    handles.attachmentView = VK_NULL_HANDLE;
    if (handles.view)
        vkDestroyImageView(vk, handles.view, nullptr);
    if (handles.sampler)
        vkDestroySampler(vk, handles.sampler, nullptr);
    // A foreign image is only forgotten, by the reset below. Its memory handle is null because
    // CreateImage, which allocates, is not run for it.
    if (!imageNotOwned && handles.image)
        vkDestroyImage(vk, handles.image, nullptr);
    if (handles.memory)
        vkFreeMemory(vk, handles.memory, nullptr);
    handles.view = VK_NULL_HANDLE;
    handles.sampler = VK_NULL_HANDLE;
    handles.image = VK_NULL_HANDLE;
    handles.memory = VK_NULL_HANDLE;
    handles.staging.reset();
}

// Each call adds to the texels but overwrites the size, channels and path. After six cube faces
// `pixels` holds all six while `details` describes the last, so a caller that loads several files
// has to compare their sizes itself.
void ZeTexture::Builder::LoadFile(const std::string& path, bool flipVertically)
{
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    // The size in the file's header is checked against the device before a texel is decoded: a
    // few megabytes of run-length data can describe gigabytes of texels.
    ImageCheck refusal;
    const std::optional<DecodedSize> size =
        DecodeImageAppend(bytes, flipVertically, pixels, &refusal,
                          FileImageDimensionLimit(device.properties.limits, details.info.kind));
    // An oversized image gets its own message with size and limit; every other refusal is reported
    // as a failed load.
    if (!size && refusal.fault == ImageFault::TooLarge)
        FailSize(path, refusal.reason);
    if (!size)
        FailLoad(path, refusal.reason);
    details.width = size->width;
    details.height = size->height;
    details.channels = size->channels;
    details.path = path;
}

// Has to run before the texture is constructed: layerCount starts at 0, and the constructor takes
// a 0 there as the sign that this step was left out.
void ZeTexture::Builder::SetUsageByType()
{
    // Tested ahead of the lookup so that this kind gets a message naming the alternative.
    if (details.info.kind == 6)
        throw std::runtime_error("ZETORVIN ERROR::Texture Type 6 is not supported: a cube view needs a "
                                 "cube-compatible image of six layers (use Type 5)!");
    const std::optional<TextureKindUsage> kindUsage = UsageForKind(details.info.kind);
    if (!kindUsage)
        throw std::runtime_error("ZETORVIN ERROR::Unknown Texture Type!");
    aspectMask = kindUsage->aspectMask;
    usage = kindUsage->usage;
    imageType = kindUsage->imageType;
    viewType = kindUsage->viewType;
    createFlags = kindUsage->createFlags;
    layerCount = kindUsage->layerCount;
}

// Works from the kind in `details` and not from the members SetUsageByType fills, so it can be
// called before that method, as CreateRenderTargetTexture does. An unknown kind falls back to an
// empty usage here and is reported by SetUsageByType.
VkFormat ZeTexture::Builder::Format() const
{
    return ResolveFormat(details.info, UsageForKind(details.info.kind).value_or(TextureKindUsage{}));
}

// Refuses, before anything is made, an image the device cannot create: a format it does not
// offer for this usage, an extent, chain or layer count beyond its limits, or a mip chain that
// cannot be built for it.
void ZeTexture::Builder::CheckDeviceSupport(VkFormat format) const
{
    VkImageFormatProperties limits{};
    const VkResult result = vkGetPhysicalDeviceImageFormatProperties(
        device.physicalDevice, format, imageType, VK_IMAGE_TILING_OPTIMAL, usage, createFlags, &limits);
    const bool fits = result == VK_SUCCESS && details.width <= limits.maxExtent.width &&
                      details.height <= limits.maxExtent.height && details.mipLevels <= limits.maxMipLevels &&
                      layerCount <= limits.maxArrayLayers;
    const bool cubeShaped =
        !(createFlags & VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT) || details.width == details.height;
    // More levels than the extent halves into is no valid image.
    const bool chainFits = details.mipLevels <= FullMipCount(details.width, details.height);
    // An image larger than the device allows is the user's to fix: say which and by how much.
    // (A file's header has met the device's general limit already; a format's own may be lower.)
    const std::string oversize =
        result == VK_SUCCESS
            ? OversizeReason(details.width, details.height, limits.maxExtent.width, limits.maxExtent.height)
            : std::string();
    // A path of "Invalid" is taken to mean that no file was loaded, and the message then uses the
    // texture's name.
    if (!oversize.empty())
        FailSize(details.path == "Invalid" ? details.info.name : details.path, oversize);
    // What remains is a format refused for this usage, too many levels or layers, a cube whose
    // faces are not square, or a chain that is too long: 256x256 halves down to 1x1 in nine
    // levels, so ten are refused.
    if (!fits || !cubeShaped || !chainFits)
        throw std::runtime_error("ZETORVIN ERROR::Failed to Create Image!");
    if (details.mipLevels > 1)
    {
        // The chain is made by linear colour blits of layer 0: depth cannot be blitted linearly,
        // and the other layers of a layered image would stay unfilled in a transfer layout.
        if (aspectMask != VK_IMAGE_ASPECT_COLOR_BIT)
            throw std::runtime_error("ZETORVIN ERROR::Texture Format does not support Linear blitting!");
        if (layerCount != 1)
            throw std::runtime_error("ZETORVIN ERROR::Mip chains are made for single-layer images only!");
    }
}

// Cleans up nothing itself when it throws. Each object is stored in `handles` as soon as it
// exists, and the constructor's catch releases them.
void ZeTexture::Builder::CreateImage()
{
    if (layerCount == 0)
        throw std::runtime_error("ZETORVIN ERROR::Unknown Texture Type!"); // SetUsageByType never ran
    const VkFormat format = Format();
    // Overrides any level count in the description. The views and the sampler read the same field
    // later, so it has to be settled here.
    if (details.info.generateMips)
        details.mipLevels = FullMipCount(details.width, details.height);
    if (details.width == 0 || details.height == 0 || details.mipLevels == 0)
        FailGathered();
    CheckDeviceSupport(format);

    // Widened before multiplying: 65536 x 65536 is 4294967296, which would wrap to 0 in 32 bits
    // and slip past the checks below.
    const uint64_t texelCount = uint64_t{details.width} * details.height * layerCount;
    // The texels must cover every layer exactly, or the copy would read the wrong amount. Six
    // faces of 512x512 need 1572864 of them. With a fill value `pixels` is not consulted.
    if (!fillTexel && pixels.size() != texelCount)
        FailGathered();
    // The staging buffer takes its element count as 32 bits, so a larger count would be cut by the
    // cast below.
    if (texelCount > UINT32_MAX)
        throw std::runtime_error("ZETORVIN ERROR::Failed to Create Image!");

    // A fresh render target is one value everywhere: the device clears every level of it, which
    // leaves the same texels as uploading and blitting a filled buffer, without the host fill.
    const std::optional<VkClearValue> clearValue =
        fillTexel ? RenderTargetClearValue(format, *fillTexel) : std::nullopt;
    std::unique_ptr<ZeBuffer> staging;
    // A cleared image needs no upload, so the buffer is then made only if the texture is to keep
    // it.
    if (!clearValue || details.keepStaging)
    {
        VkBufferUsageFlags stagingUsage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
        // A kept buffer is also a copy destination, so that the image can later be read back into
        // it.
        if (details.keepStaging)
            stagingUsage |= VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        // Four bytes per texel, whatever the format. Coherent memory lets the host writes below
        // reach the device without a flush.
        staging = std::make_unique<ZeBuffer>(
            device, sizeof(uint32_t), static_cast<uint32_t>(texelCount), stagingUsage,
            VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        staging->Map();
        // With keepStaging this also runs for a cleared target, so the kept buffer starts with the
        // fill value too.
        if (fillTexel)
            std::fill_n(static_cast<uint32_t*>(staging->mapped), texelCount, *fillTexel);
        else
            std::memcpy(staging->mapped, pixels.data(), texelCount * sizeof(uint32_t));
    }

    VkImageCreateInfo imageInfo{};
    imageInfo.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    imageInfo.flags = createFlags;
    imageInfo.imageType = imageType;
    imageInfo.format = format;
    imageInfo.extent = {details.width, details.height, 1};
    imageInfo.mipLevels = details.mipLevels;
    imageInfo.arrayLayers = layerCount;
    imageInfo.samples = VK_SAMPLE_COUNT_1_BIT;
    imageInfo.tiling = VK_IMAGE_TILING_OPTIMAL;
    imageInfo.usage = usage;
    imageInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    imageInfo.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (vkCreateImage(device.device, &imageInfo, nullptr, &handles.image) != VK_SUCCESS)
    {
        // Vulkan does not define the output handle after a failure; nulling it keeps Release from
        // destroying a garbage value.
        handles.image = VK_NULL_HANDLE;
        throw std::runtime_error("ZETORVIN ERROR::Failed to Create Image!");
    }

    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(device.device, handles.image, &requirements);
    VkMemoryAllocateInfo allocInfo{};
    allocInfo.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocInfo.allocationSize = requirements.size;
    allocInfo.memoryTypeIndex =
        device.FindMemoryType(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (vkAllocateMemory(device.device, &allocInfo, nullptr, &handles.memory) != VK_SUCCESS)
    {
        handles.memory = VK_NULL_HANDLE;
        throw std::runtime_error("ZETORVIN ERROR::Failed to allocate Image Memory!");
    }
    if (vkBindImageMemory(device.device, handles.image, handles.memory, 0) != VK_SUCCESS)
        throw std::runtime_error("ZETORVIN ERROR::Failed to bind Image Memory!");

    // Both the clear and the copy below expect the image in the transfer destination layout.
    device.TransitionImageLayout(handles.image, format, VK_IMAGE_LAYOUT_UNDEFINED,
                                 VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, layerCount);

    if (clearValue)
    {
        VkCommandBuffer commands = device.BeginSingleTimeCommands();
        // A depth kind's aspectMask may name depth alone, so the format's own aspects are used to
        // clear stencil as well. The range takes in all levels and layers, which is why this path
        // builds no mip chain.
        const VkImageSubresourceRange all{aspectMask == VK_IMAGE_ASPECT_COLOR_BIT ? aspectMask
                                                                                  : FormatAspects(format),
                                          0, VK_REMAINING_MIP_LEVELS, 0, layerCount};
        if (all.aspectMask == VK_IMAGE_ASPECT_COLOR_BIT)
            vkCmdClearColorImage(commands, handles.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                 &clearValue->color, 1, &all);
        else
            vkCmdClearDepthStencilImage(commands, handles.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                        &clearValue->depthStencil, 1, &all);
        device.EndSingleTimeCommands(commands, GraphicsQueueKind);
        device.TransitionImageLayout(handles.image, format, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                     VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, layerCount);
        if (details.keepStaging)
            handles.staging = std::move(staging);
        return;
    }

    // The copy and the mip chain go in one submission; the queue is idle when it returns.
    VkCommandBuffer commands = device.BeginSingleTimeCommands();
    // Row length and image height stay 0, which means tightly packed, with layers following one
    // another in the buffer just as LoadFile appended the faces.
    VkBufferImageCopy region{};
    region.imageSubresource = {aspectMask, 0, 0, layerCount};
    region.imageExtent = {details.width, details.height, 1};
    vkCmdCopyBufferToImage(commands, staging->buffer, handles.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                           &region);
    if (details.mipLevels > 1)
    {
        try
        {
            // Given the open command buffer, so the blits are recorded behind the copy that fills
            // level 0, which they read from.
            device.GenerateMipmaps(handles.image, format, static_cast<int32_t>(details.width),
                                   static_cast<int32_t>(details.height), details.mipLevels, commands);
        }
        catch (...)
        {
            // The buffer is freed unsubmitted: how its recording ends does not matter.
            (void)vkEndCommandBuffer(commands);
            // The rethrow skips EndSingleTimeCommands, so the command buffer has to be returned to
            // the pool here.
            vkFreeCommandBuffers(device.device, device.commandPool, 1, &commands);
            throw;
        }
        device.EndSingleTimeCommands(commands, GraphicsQueueKind);
    }
    else
    {
        device.EndSingleTimeCommands(commands, GraphicsQueueKind);
        // Without a chain no mip step runs, so the move to the shader-read layout is made here.
        device.TransitionImageLayout(handles.image, format, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                     VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, layerCount);
    }

    // If not kept, the buffer is freed when `staging` goes out of scope, which is possible because
    // the copy has already finished.
    if (details.keepStaging)
        handles.staging = std::move(staging);
}

// For a single level, `mip` is a slot in mipViews, which must already be sized; otherwise it is
// the first level of the main view.
void ZeTexture::Builder::CreateImageView(int32_t mip, bool singleLevel)
{
    // Only levels the image has, and only the four single-level slots the texture made.
    const bool levelExists = mip >= 0 && static_cast<uint32_t>(mip) < details.mipLevels;
    const bool slotExists = mip >= 0 && mip < 4 && static_cast<size_t>(mip) < handles.mipViews.size();
    if (singleLevel ? !slotExists : !levelExists)
        throw std::runtime_error("ZETORVIN ERROR::Failed to create texture Image View!");
    uint32_t baseLevel = static_cast<uint32_t>(mip);
    // The slot number is not used as the level directly: the level is looked up from the chain's
    // length, which is why the check above tests slots and not levels in this case.
    if (singleLevel)
        baseLevel = SingleLevelViewLevels(details.mipLevels)[static_cast<size_t>(mip)];

    VkImageViewCreateInfo viewInfo{};
    viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    viewInfo.image = handles.image;
    viewInfo.viewType = viewType;
    viewInfo.format = Format();
    viewInfo.components = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                           VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY};
    viewInfo.subresourceRange = {aspectMask, baseLevel, singleLevel ? 1u : VK_REMAINING_MIP_LEVELS, 0,
                                 layerCount};

    VkImageView& target = singleLevel ? handles.mipViews.at(static_cast<size_t>(mip)) : handles.view;
    if (vkCreateImageView(device.device, &viewInfo, nullptr, &target) != VK_SUCCESS)
    {
        target = VK_NULL_HANDLE;
        throw std::runtime_error("ZETORVIN ERROR::Failed to create texture Image View!");
    }
}

void ZeTexture::Builder::CreateAttachmentView()
{
    // No value means the main view can serve as the attachment; the handle then stays null and
    // AttachmentView falls back to the main view.
    const std::optional<VkImageAspectFlags> aspects = AttachmentViewAspects(Format(), aspectMask, usage);
    if (!aspects)
        return;
    VkImageViewCreateInfo viewInfo{};
    viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    viewInfo.image = handles.image;
    viewInfo.viewType = viewType;
    viewInfo.format = Format();
    // One level only, because a framebuffer attachment may not span several.
    viewInfo.subresourceRange = {*aspects, 0, 1, 0, layerCount};
    if (vkCreateImageView(device.device, &viewInfo, nullptr, &handles.attachmentView) != VK_SUCCESS)
    {
        handles.attachmentView = VK_NULL_HANDLE;
        throw std::runtime_error("ZETORVIN ERROR::Failed to create texture Image View!");
    }
}

// ---------------------------------------------------------------------------------------------
// Texture

ZeTexture::ZeTexture(ZeDevice& device, Builder& builder) : device(device)
{
    // A constructor that throws never runs its own destructor, so the work is done on the
    // builder's handles and released through the builder.
    try
    {
        if (builder.layerCount == 0)
            throw std::runtime_error("ZETORVIN ERROR::Unknown Texture Type!"); // SetUsageByType never ran
        // A reference, not a copy: CreateImage may change mipLevels, and the sampler below must
        // see the new count.
        const Details& gathered = builder.details;
        if (gathered.width == 0 || gathered.height == 0 || gathered.channels == 0)
            FailGathered();
        if (builder.imageNotOwned && !builder.handles.image)
            FailGathered();

        // A foreign image comes ready made, but it still needs SetUsageByType for the view type,
        // aspect and layer count.
        if (!builder.imageNotOwned)
            builder.CreateImage();
        builder.CreateImageView(0, false);
        builder.CreateAttachmentView();
        if (gathered.info.generateMips)
        {
            // Sized before the loop because CreateImageView refuses a slot that does not exist.
            // The nulls let Release skip views not yet made if one fails.
            builder.handles.mipViews.assign(4, VK_NULL_HANDLE);
            for (int32_t level = 0; level < 4; ++level)
                builder.CreateImageView(level, true);
        }

        const VkSamplerCreateInfo samplerInfo =
            MakeSamplerInfo(gathered.info, gathered.mipLevels, device.properties.limits.maxSamplerAnisotropy);
        if (vkCreateSampler(device.device, &samplerInfo, nullptr, &builder.handles.sampler) != VK_SUCCESS)
        {
            builder.handles.sampler = VK_NULL_HANDLE;
            throw std::runtime_error("ZETORVIN ERROR::Failed to create Texture Sampler!");
        }
    }
    catch (...)
    {
        builder.Release();
        throw;
    }

    handles = std::move(builder.handles);
    // Moving copies the raw Vulkan handles and leaves them set in the source. Without this reset
    // the builder's destructor would destroy objects the texture now owns.
    builder.handles = Handles{};
    imageNotOwned = builder.imageNotOwned;
    details = std::move(builder.details);
}

// Does not wait for the device, so the owner must be sure that no pending work still uses the
// texture. Null handles need no test, as Vulkan's destroy and free calls ignore them.
ZeTexture::~ZeTexture()
{
    VkDevice vk = device.device;
    if (!imageNotOwned)
    {
        vkDestroyImage(vk, handles.image, nullptr);
        vkFreeMemory(vk, handles.memory, nullptr);
    }
    vkDestroyImageView(vk, handles.view, nullptr);
    vkDestroyImageView(vk, handles.attachmentView, nullptr);
    for (VkImageView mipView : handles.mipViews)
        vkDestroyImageView(vk, mipView, nullptr);
    vkDestroySampler(vk, handles.sampler, nullptr);
    handles.staging.reset();
}

// ---------------------------------------------------------------------------------------------
// Makers

std::unique_ptr<ZeTexture> CreateRenderTargetTexture(ZeDevice& device, RenderTargetInfo description)
{
    // `description` is moved from here, so everything below reads the builder.
    ZeTexture::Builder builder(device, std::move(description));
    builder.fillTexel = RenderTargetFillTexel(builder.Format());
    builder.SetUsageByType();
    return std::make_unique<ZeTexture>(device, builder);
}

// Each texture is built from its own copy of the description. If one fails, the vector frees those
// already made as the error leaves.
std::vector<std::shared_ptr<ZeTexture>>
CreateRenderTargetTextures(ZeDevice& device, const RenderTargetInfo& description, int32_t count)
{
    std::vector<std::shared_ptr<ZeTexture>> textures;
    for (int32_t i = 0; i < count; ++i)
        textures.push_back(CreateRenderTargetTexture(device, description));
    return textures;
}

// Loads the faces in suffix order, which becomes the layer order, and compares each with the first
// as soon as it is read, so a mismatch stops before the remaining files are opened.
std::unique_ptr<ZeTexture> CreateCubeMapTexture(ZeDevice& device, const TextureInfo& info)
{
    ZeTexture::Builder builder(device, info);
    uint32_t faceWidth = 0, faceHeight = 0;
    for (const std::string& suffix : builder.faceSuffixes)
    {
        builder.LoadFile(ResourcePaths::texturesFolder + info.name + suffix, false);
        // Comparing addresses picks out the first pass; it works because `suffix` is a reference
        // into the array.
        if (&suffix == &builder.faceSuffixes.front())
        {
            faceWidth = builder.details.width;
            faceHeight = builder.details.height;
        }
        else if (builder.details.width != faceWidth || builder.details.height != faceHeight)
            throw std::runtime_error("ZETORVIN ERROR::Cube Map faces must all have the same size!");
    }
    // One test is enough, since all faces have matched the first by now.
    if (faceWidth != faceHeight)
        throw std::runtime_error("ZETORVIN ERROR::Cube Map faces must be square!");
    // The layer count comes from the kind in `info`, not from the number of files. A kind without
    // six layers is refused in CreateImage, because the texels number 6 x width x height.
    builder.SetUsageByType();
    return std::make_unique<ZeTexture>(device, builder);
}

// The result holds plain handles and keeps no texture alive, so the textures must outlive its use.
// An empty list gives a binding without infos.
std::unique_ptr<BindingInfo> MakeTextureBindingInfo(const std::vector<std::shared_ptr<ZeTexture>>& textures,
                                                    uint32_t stageFlags, bool storage, bool firstLevelView)
{
    auto binding = std::make_unique<BindingInfo>();
    binding->descriptorType =
        storage ? VK_DESCRIPTOR_TYPE_STORAGE_IMAGE : VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    binding->stageFlags = stageFlags;
    binding->dynamic = false;
    for (const std::shared_ptr<ZeTexture>& texture : textures)
    {
        if (firstLevelView && texture->handles.mipViews.empty())
            throw std::runtime_error("ZETORVIN ERROR::Texture has no single-level views to bind!");
        DescriptorInfo info{};
        info.image.sampler = texture->handles.sampler;
        info.image.imageView = firstLevelView ? texture->handles.mipViews[0] : texture->handles.view;
        // This only states the layout expected at the time of use. Textures built here start in
        // the shader-read layout, so a storage image has to be moved to GENERAL before a shader
        // touches it.
        info.image.imageLayout = storage ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        binding->infos.push_back(info);
    }
    return binding;
}

} // namespace Zetorvin
