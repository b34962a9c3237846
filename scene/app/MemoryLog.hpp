#pragma once

// The memory-log lines of the long run: the resident size of the process and the engine's live
// GPU-object counts at a frame.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zetorvin
{

// The "VmRSS:" value of a /proc/<pid>/status text, in kB; none when it has no such line.
std::optional<uint64_t> ParseVmRssKb(std::string_view status);
// This process's resident size in kB; none where /proc/self/status does not exist.
std::optional<uint64_t> ReadVmRssKb();

// "frame <n> rss_kb <kB or -1> buffers <n> textures <n> materials <n>", the counts taken now.
std::string MemoryLogLine(uint64_t frame, std::optional<uint64_t> rssKb);
// Appends MemoryLogLine to the file; raises when it cannot be written.
void AppendMemoryLog(const std::string& path, uint64_t frame);

} // namespace Zetorvin
