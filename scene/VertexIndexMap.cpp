/*
 * Removes duplicate vertices while building an index list: FindOrAppend returns the index of an
 * equal vertex or appends a new one. The lookup is an open-addressing table with linear probing
 * whose slots hold a vertex index and a 32-bit hash, while the vertices stay in the vector.
 * Entries already in that vector must therefore not be moved or changed while the map is in use.
 */
#include "VertexIndexMap.hpp"

#include <glm/gtx/hash.hpp>

#include <algorithm>
#include <bit>

namespace Zetorvin
{

namespace
{
void Combine(uint64_t& seed, uint64_t h)
{
    seed ^= h + 0x9e3779b9 + (seed << 6) + (seed >> 2);
}

bool Equal3(const glm::vec3& a, const glm::vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool Equal4(const glm::vec4& a, const glm::vec4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Slot positions come from the low bits: mix the combined hash so that they carry all of it.
uint32_t SlotHash(uint64_t h)
{
    return static_cast<uint32_t>((h * 0x9E3779B97F4A7C15ull) >> 32);
}
} // namespace

bool VerticesEqual(const Vertex& a, const Vertex& b)
{
    return Equal3(a.position, b.position) && Equal4(a.color, b.color) && Equal3(a.normal, b.normal) &&
           Equal4(a.uv0, b.uv0) && Equal4(a.uv1, b.uv1);
}

// Equal vertices must hash alike. This holds even for 0.0 and -0.0, which compare equal and get
// the same std::hash value. A field hashed here but not compared in VerticesEqual would break the
// rule.
uint64_t HashVertex(const Vertex& vertex)
{
    uint64_t seed = 0;
    Combine(seed, std::hash<glm::vec3>()(vertex.position));
    Combine(seed, std::hash<glm::vec4>()(vertex.color));
    Combine(seed, std::hash<glm::vec3>()(vertex.normal));
    Combine(seed, std::hash<glm::vec4>()(vertex.uv0));
    Combine(seed, std::hash<glm::vec4>()(vertex.uv1));
    return seed;
}

bool HasNaN(const Vertex& vertex)
{
    // A vertex that is not equal to itself holds a component that is not a number.
    return !VerticesEqual(vertex, vertex);
}

// The capacity is a power of two so that & mask can wrap a position: 100 expected vertices give
// 200, rounded up to 256, with mask 255.
VertexIndexMap::VertexIndexMap(std::vector<Vertex>& vertices, size_t expectedVertices) : vertices(vertices)
{
    // At most half full: room for the expected vertices without growing.
    const size_t capacity = std::bit_ceil(std::max<size_t>(16, expectedVertices * 2));
    slots.assign(capacity, Slot{});
    mask = capacity - 1;
}

uint32_t VertexIndexMap::FindOrAppend(const Vertex& vertex)
{
    const uint32_t next = static_cast<uint32_t>(vertices.size());
    // Such a vertex could never be found again, so it is appended without taking a slot.
    if (HasNaN(vertex))
    {
        vertices.push_back(vertex);
        return next;
    }
    const uint32_t hash = SlotHash(HashVertex(vertex));
    for (size_t at = SlotOf(hash);; at = (at + 1) & mask)
    {
        Slot& slot = slots[at];
        if (slot.index == kEmpty)
        {
            slot = Slot{next, hash};
            vertices.push_back(vertex);
            // With 16 slots the ninth entry triggers growth (18 > 16). Free slots thus always
            // remain, which ends the probing loop. Grow replaces the slot array, so the slot
            // reference must not be used afterwards.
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
        // The entries are known to differ and carry their hash, so the first free slot will do,
        // without comparing or rehashing vertices.
        size_t at = SlotOf(slot.hash);
        while (slots[at].index != kEmpty)
            at = (at + 1) & mask;
        slots[at] = slot;
    }
}

} // namespace Zetorvin
