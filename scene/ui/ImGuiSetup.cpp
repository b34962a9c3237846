#include "ImGuiSetup.hpp"

namespace Zetorvin
{

namespace
{
uint32_t BigEndian32(std::span<const uint8_t> bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
           uint32_t(bytes[at + 3]);
}

bool TagIs(std::span<const uint8_t> bytes, size_t at, const char (&tag)[5])
{
    return bytes[at] == uint8_t(tag[0]) && bytes[at + 1] == uint8_t(tag[1]) &&
           bytes[at + 2] == uint8_t(tag[2]) && bytes[at + 3] == uint8_t(tag[3]);
}
} // namespace

bool FontTablesInsideData(std::span<const uint8_t> font)
{
    const uint64_t size = font.size();
    if (size < 12)
        return false;
    uint64_t offsetTable = 0;
    if (TagIs(font, 0, "ttcf"))
    {
        // A collection: the library reads its first font.
        if (size < 16 || BigEndian32(font, 8) == 0)
            return false;
        offsetTable = BigEndian32(font, 12);
        if (offsetTable + 12 > size)
            return false;
    }
    const bool sfnt = BigEndian32(font, offsetTable) == 0x00010000u || TagIs(font, offsetTable, "OTTO") ||
                      TagIs(font, offsetTable, "true") || TagIs(font, offsetTable, "typ1");
    if (!sfnt)
        return false;
    const uint64_t tables = uint64_t(font[offsetTable + 4]) << 8 | font[offsetTable + 5];
    if (tables == 0 || offsetTable + 12 + 16 * tables > size)
        return false;
    for (uint64_t table = 0; table < tables; ++table)
    {
        const size_t record = size_t(offsetTable + 12 + 16 * table);
        if (uint64_t(BigEndian32(font, record + 8)) + BigEndian32(font, record + 12) > size)
            return false;
    }
    return true;
}

ImGui_ImplVulkan_InitInfo MakeImGuiInitInfo(const ImGuiTarget& target)
{
    ImGui_ImplVulkan_InitInfo info{};
    info.ApiVersion = VK_API_VERSION_1_2;
    info.Instance = target.instance;
    info.PhysicalDevice = target.physicalDevice;
    info.Device = target.device;
    info.QueueFamily = target.graphicsFamily;
    info.Queue = target.graphicsQueue;
    info.DescriptorPool = VK_NULL_HANDLE;
    info.DescriptorPoolSize = kImGuiDescriptorPoolSize;
    info.RenderPass = target.renderPass;
    info.MinImageCount = kImGuiFramesInFlight;
    info.ImageCount = kImGuiFramesInFlight;
    info.MSAASamples = VK_SAMPLE_COUNT_1_BIT;
    info.Subpass = 0;
    info.UseDynamicRendering = false;
    return info;
}

} // namespace Zetorvin
