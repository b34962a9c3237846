/*
 * Loads the UI settings as one string and saves them back, with two flags carrying state between
 * the calls. Read marks an unsuitable path as set aside and Write then leaves it alone, so Read
 * has to run before the first Write.
 */
#include "UiSettingsFile.hpp"

#include "FileWrite.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
#include <utility>

namespace Zetorvin
{

namespace
{
namespace fs = std::filesystem;

void Warn(const std::string& path, const std::string& what)
{
    std::cerr << "ZETORVIN WARNING::UI settings file [" << path << "] " << what << '\n';
}
} // namespace

UiSettingsFile::UiSettingsFile(std::string settingsPath) : path(std::move(settingsPath)) {}

std::optional<std::string> UiSettingsFile::Read()
{
    if (path.empty())
        return std::nullopt;
    std::error_code error;
    // The error_code overload does not throw. A missing file can set the error too, so not_found
    // is tested before it and stays silent.
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found)
        return std::nullopt;
    // Only a regular file is opened: a pipe would block the start until something writes to it.
    const char* refused = nullptr;
    if (error || !fs::is_regular_file(status))
        refused = "is not a regular file: it is set aside and the UI starts with its defaults";
    else if (const uintmax_t size = fs::file_size(path, error); error || size > kMaxUiSettingsBytes)
        refused = "is larger than 1 MiB: it is set aside and the UI starts with its defaults";
    if (refused != nullptr)
    {
        setAside = true;
        Warn(path, refused);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in.is_open())
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad())
    {
        Warn(path, "cannot be read: the UI starts with its defaults");
        return std::nullopt;
    }
    // An empty file gives an empty string, which is distinct from no value.
    return text;
}

void UiSettingsFile::Write(std::string_view settings)
{
    if (path.empty() || setAside)
        return;
    const std::string reason = WriteWholeFile(path, settings);
    // An empty reason means success. After a failure each call still tries to write, so saving
    // resumes once the cause is gone; only the warning is held back.
    if (reason.empty() || writeFailed)
        return;
    writeFailed = true;
    Warn(path, "cannot be written (" + reason + "): the UI settings are not saved");
}

} // namespace Zetorvin
