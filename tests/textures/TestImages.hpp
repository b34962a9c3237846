#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ZetorvinTest
{

// Encodes 8-bit images in memory (stb_image_write) and writes byte blobs to files, for tests
// that feed the texture loader real and damaged files.
std::vector<uint8_t> EncodeTga(int width, int height, int channels, const std::vector<uint8_t>& texels,
                               bool runLength);
std::vector<uint8_t> EncodePng(int width, int height, int channels, const std::vector<uint8_t>& texels);
// A run-length TGA of `width` x `height` equal 32-bit texels, in repeat packets of up to 128
// texels of five bytes each: ten megabytes describe an image of a gigabyte.
std::vector<uint8_t> UniformRunLengthTga(uint16_t width, uint16_t height);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// `width` x `height` texels of `channels` bytes, all equal to `texel` (its first `channels` bytes).
std::vector<uint8_t> Uniform(int width, int height, int channels, uint32_t texel);

// A folder of its own under the system's temporary folder, removed with the object.
struct ScratchFolder
{
    explicit ScratchFolder(const std::string& label);
    ~ScratchFolder();
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

} // namespace ZetorvinTest
