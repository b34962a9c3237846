/*
 * Checks that models and particle clouds reach GPU buffers unchanged and that drawing them gives
 * the right picture. A model is built from an OBJ file, uploaded by constructing a ZeModel, and
 * then read back by drawing its vertices as points into float targets, whose texels are put
 * together into vertices again and compared with the builder's. Particle buffers are copied out by
 * a compute shader into mapped memory instead. In both cases the commands have to be submitted
 * through EndSingleTimeCommands before the results are read.
 */
#include "../materials/TestTargets.hpp"
#include "ExpectThrowMessage.hpp"
#include "GpuFixture.hpp"
#include "TextureReadback.hpp"

#include "MaterialCreateInfo.hpp"
#include "ModelBuild.hpp"
#include "VertexIndexMap.hpp"
#include "ZeMaterial.hpp"
#include "ZeModel.hpp"
#include "ZeParticleSystem.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace Zetorvin;
using ZetorvinTest::GpuTest;

namespace
{

// One float per texel: render targets are made with four bytes per texel.
constexpr VkFormat kFloatFormat = VK_FORMAT_R32_SFLOAT;
// Vertex i lands in column i % 64 of row i / 64. ReadShape depends on this layout when it takes
// texel i from byte 4 * i.
constexpr uint32_t kReadbackWidth = 64;

// Two single-float colour targets that a points draw writes two floats of each vertex into, at
// the texel of its index; nine draws read all eighteen.
struct VertexReadbackPass
{
    // The height is the vertex count divided by 64, rounded up, and at least 1 because an image
    // cannot have zero rows: 64 vertices need one row, 65 need (65 + 63) / 64 = 2.
    VertexReadbackPass(ZeDevice& device, uint32_t vertexCount)
        : device(device), extent{kReadbackWidth,
                                 std::max(1u, (vertexCount + kReadbackWidth - 1) / kReadbackWidth)}
    {
        const TextureInfo info{"ModelReadbackTarget",
                               7,
                               VK_FILTER_NEAREST,
                               VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE,
                               static_cast<uint32_t>(kFloatFormat),
                               0};
        for (auto& target : targets)
            target =
                CreateRenderTargetTexture(device, RenderTargetInfo{extent.width, extent.height, 4, info});

        // The pass is made from the two finished targets, and the material below needs the pass's
        // render pass, so the three are created in this order.
        pass = std::make_unique<ZetorvinTest::TestPass>(
            device, std::initializer_list<const ZeTexture*>{targets[0].get(), targets[1].get()});

        MaterialCreateInfo materialInfo(pass->renderPass, 0, 2, VK_SHADER_STAGE_VERTEX_BIT,
                                        VK_CULL_MODE_NONE);
        materialInfo.AddVertexShader("ModelReadback");
        materialInfo.AddFragmentShader("ModelReadback");
        materialInfo.vertexInputKind = 0;
        // Every vertex has a texel of its own, so no point has to be hidden behind another.
        materialInfo.depthTest = false;
        material = ZeMaterial::Create(device, std::move(materialInfo));
    }

    // Draws the shape as points and returns its vertices as the GPU read them from the buffers.
    std::vector<Vertex> ReadShape(const ZeModel& model, int32_t shapeIndex)
    {
        const uint32_t count = model.shapes[shapeIndex]->vertexCount;
        // Eighteen floats make up one 72-byte vertex. They arrive two at a time, so they are
        // gathered here before any vertex can be put together.
        std::vector<std::array<float, 18>> floats(count);
        // Each round selects one pair of floats through the push constants, and nine rounds of two
        // targets cover all eighteen. The targets are reused, so they must be read back before the
        // next round overwrites them.
        for (int32_t pair = 0; pair < 9; ++pair)
        {
            VkCommandBuffer commandBuffer = device.BeginSingleTimeCommands();
            pass->Begin(commandBuffer);
            material->Bind(0, 0, commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS);
            const int32_t push[4] = {static_cast<int32_t>(extent.width), static_cast<int32_t>(extent.height),
                                     pair, 0};
            vkCmdPushConstants(commandBuffer, material->pipelineLayout, VK_SHADER_STAGE_VERTEX_BIT, 0,
                               sizeof(push), push);
            // Draw uses the buffers that Bind has set, so both take the same shape index. A vertex
            // named by several indices writes the same values to the same texel again, which does
            // no harm.
            model.Bind(commandBuffer, shapeIndex);
            model.Draw(commandBuffer, 1, shapeIndex);
            vkCmdEndRenderPass(commandBuffer);
            device.EndSingleTimeCommands(commandBuffer, GraphicsQueueKind);
            for (int t = 0; t < 2; ++t)
            {
                const std::vector<uint8_t> bytes =
                    ZetorvinTest::ReadBack(device, *targets[t], 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4);
                // Target t holds float 2 * pair + t: pair 4 in target 1 is float 9, the last
                // component of the normal. The bytes are copied as they are, with no conversion.
                for (uint32_t i = 0; i < count; ++i)
                    std::memcpy(&floats[i][2 * pair + t], bytes.data() + 4 * i, sizeof(float));
            }
        }
        std::vector<Vertex> vertices(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const float* f = floats[i].data();
            // Aggregate initialisation follows the declared order of Vertex, in groups of 3, 4, 3,
            // 4 and 4 floats. Reordering its fields means changing these groups and the shader's
            // numbering together.
            vertices[i] = Vertex{{f[0], f[1], f[2]},
                                 {f[3], f[4], f[5], f[6]},
                                 {f[7], f[8], f[9]},
                                 {f[10], f[11], f[12], f[13]},
                                 {f[14], f[15], f[16], f[17]}};
        }
        return vertices;
    }

    // Members are destroyed in reverse order, so the material goes before the pass it was made
    // for, and the pass before the targets it draws into.
    ZeDevice& device;
    VkExtent2D extent;
    std::unique_ptr<ZeTexture> targets[2];
    std::unique_ptr<ZetorvinTest::TestPass> pass;
    std::unique_ptr<ZeMaterial> material;
};

// What the GPU holds must be what the builder made, vertex for vertex.
void ExpectUploaded(ZeDevice& device, const ZeModel::Builder& builder, const ZeModel& model)
{
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(model.shapes.size(), builder.shapes.size());
    for (size_t s = 0; s < builder.shapes.size(); ++s)
    {
        SCOPED_TRACE(testing::Message() << "shape " << s);
        const ZeModel::Builder::BuildShape& built = *builder.shapes[s];
        const ZeModel::ZeShape& shape = *model.shapes[s];
        EXPECT_EQ(shape.vertexCount, built.vertices.size());
        EXPECT_EQ(shape.indexCount, built.indices.size());
        EXPECT_EQ(shape.hasIndexBuffer, !built.indices.empty());
        EXPECT_EQ(shape.min, built.min);
        EXPECT_EQ(shape.max, built.max);
        // A shape without faces must have no buffers at all. Skipping the rest also keeps the
        // readback from drawing out of buffers that do not exist.
        if (built.vertices.empty())
        {
            EXPECT_EQ(shape.vertexBuffer, nullptr);
            EXPECT_EQ(shape.indexBuffer, nullptr);
            continue;
        }
        ASSERT_NE(shape.vertexBuffer, nullptr);
        // 72 bytes are the 18 floats of a vertex, so a quad with four vertices takes 288 bytes.
        EXPECT_EQ(shape.vertexBuffer->bufferSize, 72u * built.vertices.size());
        EXPECT_EQ(shape.vertexBuffer->usageFlags, 0x82u);
        // Device-local memory need not be visible to the CPU, which is why the content is checked
        // by drawing it and not by mapping the buffer.
        EXPECT_EQ(shape.vertexBuffer->memoryPropertyFlags, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
        ASSERT_NE(shape.indexBuffer, nullptr);
        EXPECT_EQ(shape.indexBuffer->bufferSize, 4u * built.indices.size());
        EXPECT_EQ(shape.indexBuffer->usageFlags, 0x42u);

        // Made anew for each shape, since the size of the targets depends on the vertex count.
        VertexReadbackPass pass(device, shape.vertexCount);
        const std::vector<Vertex> read = pass.ReadShape(model, static_cast<int32_t>(s));
        // VerticesEqual takes +0 and -0 as equal and NaN as unequal to itself, so the models used
        // here must be free of NaN. The first mismatch ends the check.
        for (size_t i = 0; i < read.size(); ++i)
            ASSERT_TRUE(VerticesEqual(read[i], built.vertices[i])) << "vertex " << i;
    }
}

std::filesystem::path WriteTemporary(const std::string& name, const std::string& text)
{
    const auto folder = std::filesystem::temp_directory_path() / "zt_model_gpu_test";
    std::filesystem::create_directories(folder);
    const auto path = folder / name;
    // The stream closes at the end of this statement, so the returned path names a complete file.
    // An existing file of that name is overwritten.
    std::ofstream(path) << text;
    return path;
}

// A small model with every field in use: a quad over the left half of clip space in red, a shape
// of lines only, and a triangle in green with normals and both extra texture-coordinate sets.
const char* const kSmallModel =
    "v -1 -1 0.5 1 0 0 1\nv 0 -1 0.5 1 0 0 1\nv 0 1 0.5 1 0 0 1\nv -1 1 0.5 1 0 0 1\n"
    "v 0 -1 0.25 0 1 0 1\nv 1 -1 0.25 0 1 0 1\nv 1 1 0.25 0 1 0 1\n"
    "vn 0 0 1\nvt0 0.1 0.2 0.3 0.4\nvt1 0.5 0.6 0.7 0.8\nvt0 1 2 3 4\nvt1 5 6 7 8\n"
    "o quad\nf 1 2 3 4\no lines\nl 1 2 3\no triangle\nf 5/1/1 6/2/1 7/1/1\n";

} // namespace

class Models : public GpuTest
{
};

TEST_F(Models, SmallModelUploadsEveryShapeAndTheEmptyOneHasNoBuffers)
{
    ZeModel::Builder builder;
    builder.LoadModel(WriteTemporary("small.obj", kSmallModel).string());
    ASSERT_EQ(builder.shapes.size(), 3u);
    ZeModel model(Device(), builder);
    ExpectUploaded(Device(), builder, model);
    // The quad becomes two triangles that share a diagonal: four vertices, but 2 x 3 = 6 indices.
    EXPECT_EQ(model.shapes[0]->vertexCount, 4u);
    EXPECT_EQ(model.shapes[0]->indexCount, 6u);
    EXPECT_EQ(model.shapes[1]->vertexCount, 0u);
    EXPECT_FALSE(model.shapes[1]->hasIndexBuffer);
    EXPECT_EQ(model.shapes[2]->vertexCount, 2u + 1u);
    // Compares addresses: the model must refer to the caller's device, which therefore has to
    // outlive it.
    EXPECT_EQ(&model.device, &Device());
}

TEST_F(Models, SpotTheCowUploadsAsBuilt)
{
    std::filesystem::path spot;
    // Both places are tried relative to the source folder, and the later one wins if both hold the
    // file. With neither present the test is skipped and does not fail.
    for (const char* folder : {"../shared/data/obj", "../../shared/data/obj"})
        if (std::filesystem::exists(std::filesystem::path(ZT_SOURCE_DIR) / folder / "spot.obj"))
            spot = std::filesystem::path(ZT_SOURCE_DIR) / folder / "spot.obj";
    if (spot.empty())
        GTEST_SKIP() << "no real-world data beside the project";
    ZeModel::Builder builder;
    builder.LoadModel(spot.string());
    ASSERT_EQ(builder.shapes.size(), 1u);
    // 5,856 triangles over v/vt corners: shared corners merge, at least one vertex per position.
    EXPECT_EQ(builder.shapes[0]->indices.size(), 3u * 5856u);
    EXPECT_GE(builder.shapes[0]->vertices.size(), 2930u);
    // 5,856 triangles have 17,568 corners, so a vertex count below that shows that merging took
    // place on real data.
    EXPECT_LT(builder.shapes[0]->vertices.size(), 3u * 5856u);
    ZeModel model(Device(), builder);
    ExpectUploaded(Device(), builder, model);
}

TEST_F(Models, BindAndDrawRecordTheShapesTrianglesWithTheirInstances)
{
    ZeModel::Builder builder;
    builder.LoadModel(WriteTemporary("small.obj", kSmallModel).string());
    ZeModel model(Device(), builder);

    auto target = ZetorvinTest::MakeColorTarget(Device(), VK_FORMAT_R8G8B8A8_UNORM, VkExtent2D{16, 16});
    ZetorvinTest::TestPass pass(Device(), *target);
    MaterialCreateInfo info(pass.renderPass, 0, 7, VK_SHADER_STAGE_VERTEX_BIT, VK_CULL_MODE_NONE);
    info.AddVertexShader("ModelVertexColor");
    info.AddFragmentShader("ModelVertexColor");
    info.hasPushConstants = false;
    // Without a depth test the draws simply paint over each other in the order they are recorded.
    info.depthTest = false;
    auto material = ZeMaterial::Create(Device(), std::move(info));

    struct Draw
    {
        int32_t shape;
        uint32_t instances;
    };
    // Texel (row 8) at x = 4 lies in the left half, x = 12 in the right half.
    auto render = [&](std::initializer_list<Draw> draws)
    {
        VkCommandBuffer commandBuffer = Device().BeginSingleTimeCommands();
        pass.Begin(commandBuffer);
        material->Bind(0, 0, commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS);
        for (const Draw& draw : draws)
        {
            // Each shape has buffers of its own, so it is bound again before every draw.
            model.Bind(commandBuffer, draw.shape);
            model.Draw(commandBuffer, draw.instances, draw.shape);
        }
        vkCmdEndRenderPass(commandBuffer);
        Device().EndSingleTimeCommands(commandBuffer, GraphicsQueueKind);
        const auto texels = ZetorvinTest::ReadBack(Device(), *target, 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4);
        auto at = [&](uint32_t x, uint32_t y)
        {
            // Four bytes per texel, rows of 16: texel (4, 8) starts at byte (8 x 16 + 4) x 4 = 528
            // and texel (12, 8) at 560.
            const size_t i = (y * 16 + x) * 4;
            return std::array<uint8_t, 4>{texels[i], texels[i + 1], texels[i + 2], texels[i + 3]};
        };
        // Texel 12 of row 8 has its centre at (0.5625, 0.0625) in clip space. The green triangle's
        // slanted edge is at y = 0.125 for that x, so the texel is inside, but only just; moving
        // the sample or the triangle can change the expected colour.
        return std::pair{at(4, 8), at(12, 8)};
    };
    using Rgba = std::array<uint8_t, 4>;
    // Black stands for a texel that no draw touched. The lines-only render expects it after two
    // red ones, so each pass has to start from a cleared target.
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};

    EXPECT_EQ(render({{0, 1}}), std::pair(red, black));
    // The second instance lands one unit to the right.
    EXPECT_EQ(render({{0, 2}}), std::pair(red, red));
    // The shape without faces records nothing, before or between other draws.
    EXPECT_EQ(render({{1, 1}}), std::pair(black, black));
    EXPECT_EQ(render({{0, 1}, {1, 20}, {2, 1}}), std::pair(red, green));
}

TEST_F(Models, ParticleSystemsUploadTheirCloudsAndDescribeTheirWholeBuffers)
{
    std::vector<std::shared_ptr<ZeParticleSystem>> systems;
    std::vector<std::vector<Particle>> clouds;
    // Two seeds give the systems separate clouds, so that the comparisons at the end can tell the
    // two buffers apart.
    for (uint32_t seed : {7u, 8u})
    {
        clouds.push_back(ZeParticleSystem::MakeParticleCloud(seed));
        auto system = std::make_shared<ZeParticleSystem>(Device());
        // Construction alone allocates no particle buffer; CreateBuffer does, and it has to run
        // before the buffers are described in a binding.
        EXPECT_EQ(system->particleBuffer, nullptr);
        EXPECT_EQ(system->particleCount, 0u);
        system->CreateBuffer(clouds.back());
        EXPECT_EQ(system->particleCount, 4096u);
        // 4096 particles of 48 bytes each are 196608 bytes, the size used for every buffer and
        // range below.
        EXPECT_EQ(system->bufferSize, 196608u);
        ASSERT_NE(system->particleBuffer, nullptr);
        EXPECT_EQ(system->particleBuffer->bufferSize, 196608u);
        EXPECT_EQ(system->particleBuffer->usageFlags, 0xA2u);
        EXPECT_EQ(system->particleBuffer->memoryPropertyFlags, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
        systems.push_back(std::move(system));
    }
    const std::unique_ptr<BindingInfo> binding = ZeParticleSystem::MakeBindingInfo(systems);
    EXPECT_EQ(binding->descriptorType, 7u);
    EXPECT_EQ(binding->stageFlags, 32u);
    EXPECT_FALSE(binding->dynamic);
    ASSERT_EQ(binding->infos.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        // Entry i must name the buffer of system i from its start to its end. Swapped entries
        // would exchange the two clouds.
        EXPECT_EQ(binding->infos[i].buffer.buffer, systems[i]->particleBuffer->buffer);
        EXPECT_EQ(binding->infos[i].buffer.offset, 0u);
        EXPECT_EQ(binding->infos[i].buffer.range, 196608u);
    }

    // A compute material over the application's storage pair copies both buffers out into a pair of
    // host-visible ones: frame 0 binds the first of each pair first.
    std::vector<std::shared_ptr<ZeBuffer>> copies;
    auto copyPair = std::make_shared<BindingInfo>();
    copyPair->descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    copyPair->stageFlags = VK_SHADER_STAGE_COMPUTE_BIT;
    for (int i = 0; i < 2; ++i)
    {
        // Host-visible memory can be mapped and read by the CPU, and being coherent it needs no
        // explicit invalidation of the mapped range.
        copies.push_back(std::make_shared<ZeBuffer>(Device(), 196608, 1, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT,
                                                    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                                        VK_MEMORY_PROPERTY_HOST_COHERENT_BIT));
        copies.back()->Map();
        // Zeroed first, so a copy that the shader never wrote shows zeros and not whatever the
        // memory held before.
        std::memset(copies.back()->mapped, 0, 196608);
        // The entry stores the raw buffer handle, so the copies list has to keep the buffers alive
        // until the dispatch has finished.
        copyPair->infos.push_back(DescriptorInfo{.buffer = {copies.back()->buffer, 0, 196608}});
    }
    MaterialCreateInfo info(VK_NULL_HANDLE, 0, 4, VK_SHADER_STAGE_COMPUTE_BIT, 0);
    info.shaders = {{VK_SHADER_STAGE_COMPUTE_BIT, "ParticleReadback"}};
    info.hasPushConstants = false;
    // MakeBindingInfo is called twice and copyPair is duplicated, so each of the four bindings has
    // a BindingInfo object of its own.
    info.bindings = {std::shared_ptr<BindingInfo>(ZeParticleSystem::MakeBindingInfo(systems)),
                     std::shared_ptr<BindingInfo>(ZeParticleSystem::MakeBindingInfo(systems)), copyPair,
                     std::make_shared<BindingInfo>(*copyPair)};
    auto material = ZeMaterial::Create(Device(), std::move(info));

    VkCommandBuffer commandBuffer = Device().BeginSingleTimeCommands();
    material->Bind(0, 0, commandBuffer, VK_PIPELINE_BIND_POINT_COMPUTE);
    // 4096 particles of twelve four-byte words are 49152 words, which in groups of 64 make 768
    // groups; adding 63 rounds a partial group up.
    vkCmdDispatch(commandBuffer, (4096 * 12 + 63) / 64, 1, 1);
    // Makes the shader's writes available to the CPU before the comparison. Coherent memory does
    // not replace this barrier.
    VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER, nullptr, VK_ACCESS_SHADER_WRITE_BIT,
                            VK_ACCESS_HOST_READ_BIT};
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0,
                         1, &barrier, 0, nullptr, 0, nullptr);
    Device().EndSingleTimeCommands(commandBuffer, ComputeQueueKind);
    // Comparing whole buffers byte for byte checks the content and also that each cloud arrived in
    // the copy with the same position in its pair.
    EXPECT_EQ(std::memcmp(copies[0]->mapped, clouds[0].data(), 196608), 0);
    EXPECT_EQ(std::memcmp(copies[1]->mapped, clouds[1].data(), 196608), 0);
}
