#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace Zetorvin
{

// The engine's owners of GPU objects whose live number a long run watches: buffers (with their
// memory), textures (image, memory, views and sampler) and materials (pipeline, layouts,
// descriptor pool and sets). Everything else is made once at start-up or with the swap chain.
enum class LiveKind : uint32_t
{
    Buffer,
    Texture,
    Material,
};
inline constexpr uint32_t kLiveKindCount = 3;

// How many objects of each kind exist right now, process-wide.
inline std::array<std::atomic<int64_t>, kLiveKindCount>& LiveObjectCounts()
{
    static std::array<std::atomic<int64_t>, kLiveKindCount> counts{};
    return counts;
}

inline int64_t LiveObjectCount(LiveKind kind)
{
    return LiveObjectCounts()[static_cast<uint32_t>(kind)].load();
}

// A member that counts its owner in LiveObjectCounts for as long as the owner exists (also when
// the owner's constructor throws after it was made: the member is then destroyed too).
template <LiveKind Kind> class LiveCounter
{
public:
    LiveCounter() { ++Slot(); }
    LiveCounter(const LiveCounter&) { ++Slot(); }
    LiveCounter& operator=(const LiveCounter&) { return *this; }
    ~LiveCounter() { --Slot(); }

private:
    static std::atomic<int64_t>& Slot() { return LiveObjectCounts()[static_cast<uint32_t>(Kind)]; }
};

} // namespace Zetorvin
