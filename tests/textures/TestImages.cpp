/*
 * Builds image files in memory for tests and puts them on disk. Texels from Uniform go through an
 * encoder, whose output Append collects; UniformRunLengthTga writes its packets directly, without
 * a texel array. The run-length switch is global to the library, so EncodeTga must not run on two
 * threads at once.
 */
#include "TestImages.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace ZetorvinTest
{

namespace
{
// The library may deliver one image in several calls, so each piece goes after the last.
void Append(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}
} // namespace

std::vector<uint8_t> EncodeTga(int width, int height, int channels, const std::vector<uint8_t>& texels,
                               bool runLength)
{
    std::vector<uint8_t> bytes;
    // Set on every call, because the value outlasts it.
    stbi_write_tga_with_rle = runLength ? 1 : 0;
    stbi_write_tga_to_func(Append, &bytes, width, height, channels, texels.data());
    return bytes;
}

std::vector<uint8_t> EncodePng(int width, int height, int channels, const std::vector<uint8_t>& texels)
{
    std::vector<uint8_t> bytes;
    stbi_write_png_to_func(Append, &bytes, width, height, channels, texels.data(), width * channels);
    return bytes;
}

std::vector<uint8_t> UniformRunLengthTga(uint16_t width, uint16_t height)
{
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 10; // true colour, run-length
    bytes[12] = static_cast<uint8_t>(width);
    // Sizes are stored low byte first: 16385 becomes 01 40.
    bytes[13] = static_cast<uint8_t>(width >> 8);
    bytes[14] = static_cast<uint8_t>(height);
    bytes[15] = static_cast<uint8_t>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 8; // eight alpha bits
    // Widened first: two uint16_t values multiply as int, which 65535 x 65535 overflows.
    uint64_t left = uint64_t{width} * height;
    // Rounded up to whole packets: 16385 texels take 129, or 645 bytes.
    bytes.reserve(bytes.size() + (left + 127) / 128 * 5);
    while (left > 0)
    {
        const uint64_t run = std::min<uint64_t>(left, 128);
        // The top bit marks a repeat packet and the rest holds run - 1: 128 texels give 0xFF, one
        // gives 0x80.
        bytes.insert(bytes.end(), {static_cast<uint8_t>(0x80 | (run - 1)), 0x60, 0x70, 0x80, 0xFF});
        left -= run;
    }
    return bytes;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here too.
    if (!file)
        throw std::runtime_error("test could not write " + path.string());
}

std::vector<uint8_t> Uniform(int width, int height, int channels, uint32_t texel)
{
    std::vector<uint8_t> texels(static_cast<size_t>(width) * height * channels);
    // Lowest byte first: 0xFF204060 in four channels gives 60 40 20 FF. More than four would shift
    // past the 32 bits.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint8_t>(texel >> (8 * (i % channels)));
    return texels;
}

ScratchFolder::ScratchFolder(const std::string& label)
    : path(
          std::filesystem::temp_directory_path() /
          ("zt_" + label + "_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
{
    std::filesystem::create_directories(path);
}

ScratchFolder::~ScratchFolder()
{
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

} // namespace ZetorvinTest
