#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zetorvin
{

// The UI library's settings file: its default name, in the working folder.
inline constexpr const char* kUiSettingsFile = "imgui.ini";
// Far above any real settings file (a few kilobytes): the library's loader takes time that
// grows with the square of the number of entries, so a larger file would stall start-up.
inline constexpr uintmax_t kMaxUiSettingsBytes = uintmax_t(1) << 20;

// The UI settings file, read and written by the scene rather than by the library, whose own file
// functions open whatever is at the path (a pipe blocks them), read any size and do not check
// their writes. Warnings are single lines on standard error; the UI carries on with its
// defaults or without saving.
class UiSettingsFile
{
public:
    // No settings file: nothing is read or written.
    UiSettingsFile() = default;
    explicit UiSettingsFile(std::string path);

    // The file's text for the library. None when there is no file (silently), or when it is not a
    // regular file, is larger than kMaxUiSettingsBytes or cannot be read: then with one line
    // naming the file, and a file set aside that way is left as it is (not written either).
    std::optional<std::string> Read();
    // Replaces the file's content with `settings` (WriteWholeFile: complete or not at all). The
    // first failure is reported with one line naming the file and the reason; later ones only
    // keep the settings unsaved.
    void Write(std::string_view settings);

    const std::string& Path() const { return path; }

private:
    std::string path; // empty: no settings file
    bool setAside = false;
    bool writeFailed = false;
};

} // namespace Zetorvin
