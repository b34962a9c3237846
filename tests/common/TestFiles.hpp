#pragma once

// Whole-file reads and writes for tests that set up and inspect files byte for byte.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace ZetorvinTest
{

// The file's bytes as they are on disk; empty when it cannot be opened.
inline std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<char> ReadFileBytes(const std::filesystem::path& path)
{
    const std::string text = ReadFileText(path);
    return {text.begin(), text.end()};
}

// Replaces the file's content with `text`, byte for byte.
inline void WriteFileText(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace ZetorvinTest
