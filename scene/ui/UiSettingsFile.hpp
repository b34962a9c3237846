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

// The name under which a settings file over kMaxUiSettingsBytes is kept, beside it: `path` with
// ".oversize", or, when earlier ones are kept already, ".oversize.2", ".oversize.3" ... (`number`
// 1, 2, 3 ...). A kept file is never replaced.
std::string KeptOversizeName(const std::string& path, unsigned number);
inline constexpr unsigned kMaxKeptOversizeFiles = 100;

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
    // naming the file. A file larger than that is kept under KeptOversizeName, and the UI's own
    // settings are then saved as usual; anything else is left as it is (not written either): what
    // is no regular file, a file that cannot be read, a large file that cannot be kept.
    std::optional<std::string> Read();
    // Replaces the file's content with `settings` (WriteWholeFile: complete or not at all).
    // Settings larger than kMaxUiSettingsBytes, which the next Read would refuse, are not written:
    // the file keeps what it had. The first failure is reported with one line naming the file and
    // the reason; later ones only keep the settings unsaved.
    void Write(std::string_view settings);

    const std::string& Path() const { return path; }

private:
    // Gives the oversize file at `path` a kept name; the warning line says which.
    void KeepOversize();

    std::string path; // empty: no settings file
    bool setAside = false;
    bool writeFailed = false;
};

} // namespace Zetorvin
