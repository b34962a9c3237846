#pragma once

#include "Vertex.hpp"
#include "ZeBuffer.hpp"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zetorvin
{

class ZeDevice;

// The GPU form of one OBJ model: its shapes in file order, each with a device-local vertex
// buffer, an optional 32-bit index buffer and its bounds. Shape i is sub-mesh i.
class ZeModel
{
public:
    // The loading stage: one de-duplicated CPU-side shape per OBJ shape.
    class Builder
    {
    public:
        struct BuildShape
        {
            std::vector<Vertex> vertices;  // each distinct vertex once, in order of first use
            std::vector<uint32_t> indices; // one per face corner
            glm::vec3 min{3.4028235e38f};
            glm::vec3 max{-3.4028235e38f};
        };

        // Reads the OBJ file at `path`; a failed read throws with the reader's warnings and errors.
        void LoadModel(const std::string& path);

        std::vector<std::shared_ptr<BuildShape>> shapes;
    };

    struct ZeShape
    {
        std::unique_ptr<ZeBuffer> vertexBuffer;
        uint32_t vertexCount = 0;
        std::unique_ptr<ZeBuffer> indexBuffer;
        uint32_t indexCount = 0;
        bool hasIndexBuffer = false;
        glm::vec3 min{3.4028235e38f};
        glm::vec3 max{-3.4028235e38f};
    };

    // Uploads every build shape; the builder may be discarded afterwards.
    ZeModel(ZeDevice& device, const Builder& builder);
    ZeModel(const ZeModel&) = delete;
    ZeModel& operator=(const ZeModel&) = delete;

    void CreateVertexBuffer(const std::vector<Vertex>& vertices, ZeShape& shape);
    void CreateIndexBuffer(const std::vector<uint32_t>& indices, ZeShape& shape);

    // Records the shape's vertex (and index) buffer bindings.
    void Bind(VkCommandBuffer commandBuffer, int32_t shapeIndex) const;
    // Records the shape's draw, indexed when it has indices.
    void Draw(VkCommandBuffer commandBuffer, uint32_t instanceCount, int32_t shapeIndex) const;

    std::vector<std::shared_ptr<ZeShape>> shapes;
    ZeDevice& device;
};

} // namespace Zetorvin
