#include "VertexIndexMap.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

// x86-64 has a prefetch instruction under one name in every compiler; elsewhere the hint is left out.
#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace Zetorvin
{

namespace
{
// The eighteen floats' bits, with -0 folded into +0 so that equal floats have equal bits.
struct VertexBits
{
    explicit VertexBits(const Vertex& vertex)
    {
        static_assert(sizeof(Vertex) == sizeof(words));
        std::memcpy(words, &vertex, sizeof(words));
        for (uint32_t& word : words)
        {
            const uint32_t magnitude = word & 0x7FFFFFFFu;
            word = magnitude == 0 ? 0 : word;
            // Above the infinity's bits: an all-ones exponent with a non-zero fraction.
            nan |= magnitude > 0x7F800000u;
        }
    }
    uint32_t words[18];
    bool nan = false;
};

bool Equal3(const glm::vec3& a, const glm::vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool Equal4(const glm::vec4& a, const glm::vec4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Slot positions come from the low bits: mix the hash so that they carry all of it. 31 bits, so
// that it never meets the key of a vertex that equals nothing.
uint32_t SlotHash(uint64_t h)
{
    return static_cast<uint32_t>((h * 0xFF51AFD7ED558CCDull) >> 33);
}

uint64_t HashBits(const VertexBits& bits)
{
    // Two floats per step, each step one multiply: the fields in order, position first.
    uint64_t h = 0;
    for (int i = 0; i < 18; i += 2)
    {
        const uint64_t pair = bits.words[i] | (static_cast<uint64_t>(bits.words[i + 1]) << 32);
        h = std::rotl((h ^ pair) * 0x9E3779B97F4A7C15ull, 29);
    }
    return h ^ (h >> 32);
}
} // namespace

bool VerticesEqual(const Vertex& a, const Vertex& b)
{
    return Equal3(a.position, b.position) && Equal4(a.color, b.color) && Equal3(a.normal, b.normal) &&
           Equal4(a.uv0, b.uv0) && Equal4(a.uv1, b.uv1);
}

uint64_t HashVertex(const Vertex& vertex)
{
    return HashBits(VertexBits(vertex));
}

bool HasNaN(const Vertex& vertex)
{
    return VertexBits(vertex).nan;
}

VertexIndexMap::VertexIndexMap(std::vector<Vertex>& vertices, size_t expectedVertices) : vertices(vertices)
{
    // At most half full: room for the expected vertices without growing.
    const size_t capacity = std::bit_ceil(std::max<size_t>(16, expectedVertices * 2));
    slots.assign(capacity, Slot{});
    mask = capacity - 1;
}

uint32_t VertexIndexMap::KeyOf(const Vertex& vertex)
{
    const VertexBits bits(vertex);
    return bits.nan ? kNeverEqual : SlotHash(HashBits(bits));
}

void VertexIndexMap::Prefetch(uint32_t key) const
{
#if defined(__x86_64__) || defined(_M_X64)
    if (key != kNeverEqual)
        _mm_prefetch(reinterpret_cast<const char*>(&slots[SlotOf(key)]), _MM_HINT_T0);
#else
    (void)key;
#endif
}

uint32_t VertexIndexMap::FindOrAppend(const Vertex& vertex)
{
    return FindOrAppend(vertex, KeyOf(vertex));
}

uint32_t VertexIndexMap::FindOrAppend(const Vertex& vertex, uint32_t key)
{
    const uint32_t next = static_cast<uint32_t>(vertices.size());
    if (key == kNeverEqual)
    {
        vertices.push_back(vertex);
        return next;
    }
    const uint32_t hash = key;
    for (size_t at = SlotOf(hash);; at = (at + 1) & mask)
    {
        Slot& slot = slots[at];
        if (slot.index == kEmpty)
        {
            slot = Slot{next, hash};
            vertices.push_back(vertex);
            if (++entered * 2 > slots.size())
                Grow();
            return next;
        }
        if (slot.hash == hash && VerticesEqual(vertices[slot.index], vertex))
            return slot.index;
    }
}

void VertexIndexMap::Grow()
{
    std::vector<Slot> old(slots.size() * 2, Slot{});
    old.swap(slots);
    mask = slots.size() - 1;
    for (const Slot& slot : old)
    {
        if (slot.index == kEmpty)
            continue;
        size_t at = SlotOf(slot.hash);
        while (slots[at].index != kEmpty)
            at = (at + 1) & mask;
        slots[at] = slot;
    }
}

} // namespace Zetorvin
