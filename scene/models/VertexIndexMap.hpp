#pragma once

#include "Vertex.hpp"

#include <cstdint>
#include <vector>

namespace Zetorvin
{

// Field by field, component by component float equality: +0 equals -0, and a component that is
// not a number equals nothing, itself included.
bool VerticesEqual(const Vertex& a, const Vertex& b);

// The vertex's hash over its eighteen floats in field order. Equal vertices hash equally: -0 is
// hashed as +0. Only that binds; no output depends on the hash values.
uint64_t HashVertex(const Vertex& vertex);

// True when some component is not a number: such a vertex equals no other.
bool HasNaN(const Vertex& vertex);

// De-duplicates the vertices of one shape: hands out indices into a vertex list in the order of
// first use. An open-addressing table of indices into that list, never iterated.
class VertexIndexMap
{
public:
    // `vertices` is the list the indices point into; it must outlive the map and only grow
    // through FindOrAppend.
    explicit VertexIndexMap(std::vector<Vertex>& vertices, size_t expectedVertices = 0);

    // The index of the vertex equal to `vertex`, appending it to the list first when there is none.
    // A vertex with a component that is not a number is always appended and never entered, so
    // such corners cost no probing.
    uint32_t FindOrAppend(const Vertex& vertex);

    // The same in two steps, so that a caller can look ahead: the vertex's key, a hint to fetch
    // its slot, then the look-up with the key.
    static uint32_t KeyOf(const Vertex& vertex);
    void Prefetch(uint32_t key) const;
    uint32_t FindOrAppend(const Vertex& vertex, uint32_t key);

private:
    struct Slot
    {
        uint32_t index = kEmpty;
        uint32_t hash = 0;
    };
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    // The key of a vertex with a component that is not a number (no slot hash takes it).
    static constexpr uint32_t kNeverEqual = 0xFFFFFFFFu;

    void Grow();
    size_t SlotOf(uint32_t hash) const { return hash & mask; }

    std::vector<Vertex>& vertices;
    std::vector<Slot> slots;
    size_t mask = 0;
    size_t entered = 0;
};

} // namespace Zetorvin
