#include "ZeModel.hpp"

#include "DeviceUpload.hpp"
#include "ModelBuild.hpp"
#include "ResourcePaths.hpp"
#include "ZeDevice.hpp"
#include "objreader/ObjReader.hpp"

#include <stdexcept>

namespace Zetorvin
{

void ZeModel::Builder::LoadModel(const std::string& path)
{
    objreader::attrib_t attrib;
    std::vector<objreader::shape_t> objShapes;
    std::vector<objreader::material_t> materials;
    std::string warn;
    std::string err;
    if (!objreader::LoadObj(&attrib, &objShapes, &materials, &warn, &err, path.c_str(),
                            ResourcePaths::modelsFolder.c_str()))
        throw std::runtime_error(ReadFailureMessage(warn, err, path));

    // Built whole before anything is appended: a model that fails leaves the builder as it was.
    std::vector<std::shared_ptr<BuildShape>> built = BuildShapes(attrib, objShapes, path);
    // An empty file, one of vertices only, one cut before its faces or one in another text
    // encoding reads without error and would draw nothing.
    if (!HasFaces(built))
        throw std::runtime_error("ZETORIVN ERROR::Model file [" + path + "] has no faces!");
    shapes.insert(shapes.end(), std::make_move_iterator(built.begin()), std::make_move_iterator(built.end()));
}

ZeModel::ZeModel(ZeDevice& device, const Builder& builder) : device(device)
{
    shapes.reserve(builder.shapes.size());
    for (const std::shared_ptr<Builder::BuildShape>& built : builder.shapes)
    {
        auto shape = std::make_shared<ZeShape>();
        CreateVertexBuffer(built->vertices, *shape);
        CreateIndexBuffer(built->indices, *shape);
        shape->min = built->min;
        shape->max = built->max;
        shapes.push_back(std::move(shape));
    }
}

namespace
{
// The upload's copy size is a 32-bit byte count; a builder filled by hand can still exceed it.
uint32_t CopySize(size_t count, size_t elementSize)
{
    if (!FitsOneCopy(count, elementSize))
        throw std::runtime_error("ZETORIVN ERROR::Model shape too large for one upload!");
    return static_cast<uint32_t>(count * elementSize);
}
} // namespace

void ZeModel::CreateVertexBuffer(const std::vector<Vertex>& vertices, ZeShape& shape)
{
    const uint32_t copySize = CopySize(vertices.size(), sizeof(Vertex));
    shape.vertexCount = static_cast<uint32_t>(vertices.size());
    // A shape without faces has nothing to upload and Vulkan has no empty buffers.
    if (shape.vertexCount == 0)
        return;
    shape.vertexBuffer = UploadDeviceLocal(
        device, vertices.data(), sizeof(Vertex), shape.vertexCount,
        VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT, copySize, GraphicsQueueKind);
}

void ZeModel::CreateIndexBuffer(const std::vector<uint32_t>& indices, ZeShape& shape)
{
    const uint32_t copySize = CopySize(indices.size(), sizeof(uint32_t));
    shape.indexCount = static_cast<uint32_t>(indices.size());
    shape.hasIndexBuffer = shape.indexCount > 0;
    if (!shape.hasIndexBuffer)
        return;
    shape.indexBuffer = UploadDeviceLocal(device, indices.data(), sizeof(uint32_t), shape.indexCount,
                                          VK_BUFFER_USAGE_INDEX_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                                          copySize, GraphicsQueueKind);
}

void ZeModel::Bind(VkCommandBuffer commandBuffer, int32_t shapeIndex) const
{
    const ZeShape& shape = *shapes[static_cast<size_t>(shapeIndex)];
    if (!shape.vertexBuffer)
        return;
    const VkBuffer buffers[] = {shape.vertexBuffer->buffer};
    const VkDeviceSize offsets[] = {0};
    vkCmdBindVertexBuffers(commandBuffer, 0, 1, buffers, offsets);
    if (shape.hasIndexBuffer)
        vkCmdBindIndexBuffer(commandBuffer, shape.indexBuffer->buffer, 0, VK_INDEX_TYPE_UINT32);
}

void ZeModel::Draw(VkCommandBuffer commandBuffer, uint32_t instanceCount, int32_t shapeIndex) const
{
    const ZeShape& shape = *shapes[static_cast<size_t>(shapeIndex)];
    if (!shape.vertexBuffer)
        return;
    if (shape.hasIndexBuffer)
        vkCmdDrawIndexed(commandBuffer, shape.indexCount, instanceCount, 0, 0, 0);
    else
        vkCmdDraw(commandBuffer, shape.vertexCount, instanceCount, 0, 0);
}

} // namespace Zetorvin
