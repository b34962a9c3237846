/*
 * Builds materials on a Vulkan device and judges them by what they draw or compute, read back on
 * the CPU. The fixture owns a small colour target and a render pass on it; a graphics test starts
 * from FullScreen(), adds bindings, creates the material and hands it to DrawCentre(), which
 * binds, draws and returns one texel. Solid-colour images make that texel tell which image the
 * bound descriptor set pointed at. The compute test needs no target and reads its storage buffers
 * through mapped pointers. The last test expects creation to throw with a given message.
 */
#include "ExpectThrowMessage.hpp"
#include "GpuFixture.hpp"
#include "TestTargets.hpp"
#include "TextureReadback.hpp"

#include "BindingInfo.hpp"
#include "MaterialCreateInfo.hpp"
#include "ZeBuffer.hpp"
#include "ZeMaterial.hpp"

#include <array>
#include <cstring>

using namespace Zetorvin;
using ZetorvinTest::GpuTest;
using ZetorvinTest::TestPass;

namespace
{

constexpr VkExtent2D kTargetExtent{16, 16};
constexpr VkFormat kFormat = VK_FORMAT_R8G8B8A8_UNORM;

// The record comes in by value and is moved into Create(), so a refused record is used up and each
// case has to build its own.
void ExpectRefusal(ZeDevice& device, MaterialCreateInfo info, const char* message)
{
    ZetorvinTest::ExpectThrowMessage([&] { ZeMaterial::Create(device, std::move(info)); }, message);
}

} // namespace

// Materials are locals of the test bodies, so they are destroyed before TearDown() releases the
// pass, target and uniform buffers they were built on.
class Materials : public GpuTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first because Device() is needed for the target, and the
        // pass in turn is built on the target.
        GpuTest::SetUp();
        target = ZetorvinTest::MakeColorTarget(Device(), kFormat, kTargetExtent);
        pass = std::make_unique<TestPass>(Device(), *target);
    }

    void TearDown() override
    {
        // Release runs against the order of creation: the pass goes before the target it refers
        // to, and the base class is torn down last because these objects were all made with its
        // device.
        bloomBuffers.clear();
        pass.reset();
        target.reset();
        GpuTest::TearDown();
    }

    // A full-screen quad material of the bloom chain's kind on the test pass.
    MaterialCreateInfo FullScreen(const std::string& fragment, uint32_t blendMode = 0)
    {
        // The 5 is the material type. Back-face culling is asked for here, yet the quad still has
        // to appear, since this type drops culling and vertex input when its pipeline settings are
        // expanded.
        MaterialCreateInfo info(pass->renderPass, blendMode, 5, VK_SHADER_STAGE_FRAGMENT_BIT,
                                VK_CULL_MODE_BACK_BIT);
        // The vertex shader is added first, which puts the fragment shader at shaders[1]; the
        // refusal test relies on that position.
        info.AddVertexShader("PostProcess");
        info.AddFragmentShader(fragment);
        return info;
    }

    // Binds the material with the frame and image index, draws the quad and returns the colour
    // of the target's centre texel.
    std::array<uint8_t, 4> DrawCentre(ZeMaterial& material, int32_t frameIndex, int32_t imageIndex)
    {
        VkCommandBuffer commandBuffer = Device().BeginSingleTimeCommands();
        pass->Begin(commandBuffer);
        material.Bind(frameIndex, imageIndex, commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS);
        // A material created without push constants skips this step. Otherwise 16 bytes are
        // written at offset 0, starting with half a texel of the target: 0.5 / 16 = 0.03125 in
        // both directions.
        if (material.hasPushConstants)
        {
            const float push[4] = {0.5f / kTargetExtent.width, 0.5f / kTargetExtent.height, 0.0f, 0.0f};
            vkCmdPushConstants(commandBuffer, material.pipelineLayout, VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                               sizeof(push), push);
        }
        // Six vertices make the two triangles of the quad. No vertex buffer is bound, so the
        // vertex shader has to derive the positions from the vertex index.
        vkCmdDraw(commandBuffer, 6, 1, 0, 0);
        vkCmdEndRenderPass(commandBuffer);
        Device().EndSingleTimeCommands(commandBuffer, GraphicsQueueKind);
        const std::vector<uint8_t> texels =
            ZetorvinTest::ReadBack(Device(), *target, 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4);
        // The rows are tightly packed with 4 bytes per texel, so the centre (8, 8) starts at byte
        // (8 * 16 + 8) * 4 = 544 of 1024.
        const size_t centre =
            ((kTargetExtent.height / 2) * kTargetExtent.width + kTargetExtent.width / 2) * 4;
        return {texels[centre], texels[centre + 1], texels[centre + 2], texels[centre + 3]};
    }

    // One solid-colour image per copy, as the attachments of three swap-chain images.
    std::vector<std::unique_ptr<ZeTexture>> SolidImages(const std::vector<std::array<float, 4>>& colors)
    {
        std::vector<std::unique_ptr<ZeTexture>> images;
        for (const auto& color : colors)
        {
            images.push_back(ZetorvinTest::MakeColorTarget(Device(), kFormat, VkExtent2D{4, 4}));
            ZetorvinTest::FillTexture(Device(), *images.back(), color);
        }
        return images;
    }

    // The position of an image in the list becomes its index in infos, which is what the image
    // index given to Bind() selects when the binding is dynamic. The descriptors refer to the
    // images without owning them, so the caller keeps the images alive while the material is in
    // use.
    static std::shared_ptr<BindingInfo> ImageBinding(const std::vector<std::unique_ptr<ZeTexture>>& images,
                                                     bool dynamic)
    {
        auto binding = std::make_shared<BindingInfo>();
        binding->descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        binding->stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
        binding->dynamic = dynamic;
        for (const auto& image : images)
            binding->infos.push_back(ZetorvinTest::SampledDescriptor(*image));
        return binding;
    }

    std::shared_ptr<BindingInfo> BloomBinding()
    {
        // The size of 16 bytes matches the four floats copied below. The buffers live in the
        // fixture, not in the returned binding's caller, so they outlast the material that reads
        // them.
        CreateUniformBuffers(bloomBuffers, Device(), 16);
        const float block[4] = {1.5f, 1.0f, 1.0f, 0.0f};
        for (const auto& buffer : bloomBuffers)
            std::memcpy(buffer->mapped, block, sizeof(block));
        return MakeUniformBindingInfo(bloomBuffers, VK_SHADER_STAGE_FRAGMENT_BIT);
    }

    std::unique_ptr<ZeTexture> target;
    std::unique_ptr<TestPass> pass;
    UniformSet bloomBuffers;
};

using Rgba = std::array<uint8_t, 4>;
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

TEST_F(Materials, AttachmentBindingStartsAtFrameCopyAndShowsTheCurrentImageFromTheFirstBind)
{
    // The order fixes the colour code of this test: image 0 is red, 1 is green and 2 is blue.
    const auto copies = SolidImages({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}});
    auto attachment = ImageBinding(copies, /*dynamic=*/true);
    MaterialCreateInfo info = FullScreen("DownsampleBlur");
    info.bindings = {attachment, BloomBinding()};
    auto material = ZeMaterial::Create(Device(), std::move(info));

    // Full-screen materials end with no vertex input, whatever was asked.
    EXPECT_EQ(material->vertexInputKind, 4u);
    EXPECT_EQ(material->lastFrameIndex, -1);
    // There is one writer for each of the two frames, while the attachment has three images; the
    // two counts are independent.
    ASSERT_EQ(material->descriptorWriters.size(), 2u);
    ASSERT_EQ(material->dynamicBindings.size(), 1u);
    EXPECT_EQ(material->dynamicBindings.at(0), attachment);
    for (uint32_t f = 0; f < 2; ++f)
    {
        const auto& writes = material->descriptorWriters[f]->writes;
        ASSERT_EQ(writes.size(), 2u);
        // Addresses are compared, not contents: the writer must point into the shared binding's
        // own infos. Before any bind, frame 0 starts at image 0 and frame 1 at image 1.
        EXPECT_EQ(writes[0].pImageInfo, &attachment->infos[f % 3].image);
        EXPECT_EQ(writes[1].pBufferInfo, &material->bindings[1]->infos[f].buffer);
    }

    // The first bind always re-points; later binds of the same frame index only record.
    EXPECT_EQ(DrawCentre(*material, 0, 2), kBlue);
    EXPECT_EQ(material->lastFrameIndex, 0);
    // Image 1 is green, but the frame index is still 0, so the set is not re-pointed and keeps
    // showing image 2.
    EXPECT_EQ(DrawCentre(*material, 0, 1), kBlue);
    // The frame index changes from 0 to 1, so this bind points frame 1's set at image 1. Going
    // back to frame 0 below is a change again and picks up image 0, red.
    EXPECT_EQ(DrawCentre(*material, 1, 1), kGreen);
    EXPECT_EQ(material->descriptorWriters[1]->writes[0].pImageInfo, &attachment->infos[1].image);
    EXPECT_EQ(DrawCentre(*material, 0, 0), kRed);
    // Frame 1's set kept what it was last given.
    EXPECT_EQ(DrawCentre(*material, 1, 2), kBlue);
}

// A binding that is not dynamic is written once at creation. Each frame still gets its own set,
// both showing the single image.
TEST_F(Materials, WithoutDynamicBindingsKeepsNoWritersAndBindOnlyRecords)
{
    const auto images = SolidImages({{0, 1, 0, 1}});
    MaterialCreateInfo info = FullScreen("MaterialSample");
    info.hasPushConstants = false;
    info.bindings = {ImageBinding(images, /*dynamic=*/false)};
    auto material = ZeMaterial::Create(Device(), std::move(info));

    EXPECT_TRUE(material->descriptorWriters.empty());
    EXPECT_TRUE(material->dynamicBindings.empty());
    ASSERT_EQ(material->descriptorSets.size(), 2u);
    EXPECT_NE(material->descriptorSets[0], material->descriptorSets[1]);
    // Image index 2 has no entry in the one-element list, so a bind that tried to re-point the
    // sets would go out of range. The last frame index is tracked all the same and ends at 0.
    for (int32_t frame : {0, 1, 0})
        EXPECT_EQ(DrawCentre(*material, frame, 2), kGreen);
    EXPECT_EQ(material->lastFrameIndex, 0);
}

// The shader turns the constant into a colour: red for 1, green for 0. Only mode 3, the stencil
// write, may come out red, which proves the value reaches the compiled shader.
TEST_F(Materials, SpecializationConstantZeroIsOneOnlyForStencilWrite)
{
    for (uint32_t mode : {0u, 1u, 2u, 3u, 4u})
    {
        MaterialCreateInfo info = FullScreen("MaterialSpecialization", mode);
        info.hasPushConstants = false;
        auto material = ZeMaterial::Create(Device(), std::move(info));
        // No bindings: an empty set layout and no sets to bind.
        EXPECT_TRUE(material->descriptorSets.empty());
        EXPECT_EQ(material->descriptorPool, nullptr);
        EXPECT_EQ(DrawCentre(*material, 0, 0), mode == 3 ? kRed : kGreen) << "blend mode " << mode;
    }
}

TEST_F(Materials, ComputeMaterialRunsAlongItsStoragePairAlternatingByFrame)
{
    constexpr uint32_t kCount = 100;
    std::array<std::shared_ptr<ZeBuffer>, 2> buffers;
    // Both buffers start zeroed and stay mapped, so the results can be read through the same
    // pointers. Only the first is then given the values 0 to 99.
    for (auto& buffer : buffers)
    {
        buffer = std::make_shared<ZeBuffer>(
            Device(), sizeof(float), kCount, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT,
            VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        buffer->Map();
        std::memset(buffer->mapped, 0, buffer->bufferSize);
    }
    auto* first = static_cast<float*>(buffers[0]->mapped);
    for (uint32_t i = 0; i < kCount; ++i)
        first[i] = static_cast<float>(i);

    // The application makes the pair as two equal descriptions over the same two buffers.
    auto pairBinding = [&]
    {
        auto binding = std::make_shared<BindingInfo>();
        binding->descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        binding->stageFlags = VK_SHADER_STAGE_COMPUTE_BIT;
        for (const auto& buffer : buffers)
            binding->infos.push_back(DescriptorInfo{.buffer = {buffer->buffer, 0, buffer->bufferSize}});
        return binding;
    };
    // A compute pipeline takes no render pass, hence the null handle.
    MaterialCreateInfo info(VK_NULL_HANDLE, 0, 4, VK_SHADER_STAGE_COMPUTE_BIT, 0);
    info.shaders = {{VK_SHADER_STAGE_COMPUTE_BIT, "MaterialPairCopy"},
                    // Shaders after a leading compute shader are ignored, even missing ones.
                    {VK_SHADER_STAGE_FRAGMENT_BIT, "NoSuchShader"}};
    // The two calls give separate binding objects over the same buffers. Both are needed, since a
    // storage binding without a partner is refused.
    info.bindings = {pairBinding(), pairBinding()};
    auto material = ZeMaterial::Create(Device(), std::move(info));
    ASSERT_NE(material->pipeline->pipeline, VK_NULL_HANDLE);
    EXPECT_EQ(material->pipeline->shaderModules.size(), 1u);

    // Each pass adds 10 and swaps the direction. Element 7 goes from 7 in the first buffer to 17
    // in the second, then to 27 back in the first.
    for (int32_t frame : {0, 1})
    {
        VkCommandBuffer commandBuffer = Device().BeginSingleTimeCommands();
        material->Bind(frame, 0, commandBuffer, VK_PIPELINE_BIND_POINT_COMPUTE);
        const float add = 10.0f;
        vkCmdPushConstants(commandBuffer, material->pipelineLayout, VK_SHADER_STAGE_COMPUTE_BIT, 0,
                           sizeof(add), &add);
        // The group count rounds up: (100 + 63) / 64 = 2, where plain division would give 1 and
        // leave the last 36 elements untouched.
        vkCmdDispatch(commandBuffer, (kCount + 63) / 64, 1, 1);
        // Host-coherent memory spares the explicit invalidate, but the shader writes still need
        // this dependency before the CPU may read them.
        VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER, nullptr, VK_ACCESS_SHADER_WRITE_BIT,
                                VK_ACCESS_HOST_READ_BIT};
        vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_PIPELINE_STAGE_HOST_BIT,
                             0, 1, &barrier, 0, nullptr, 0, nullptr);
        Device().EndSingleTimeCommands(commandBuffer, ComputeQueueKind);
    }
    // Frame 0 wrote the second buffer from the first, frame 1 the first from the second.
    const auto* second = static_cast<const float*>(buffers[1]->mapped);
    for (uint32_t i = 0; i < kCount; ++i)
    {
        ASSERT_FLOAT_EQ(second[i], i + 10.0f) << i;
        ASSERT_FLOAT_EQ(first[i], i + 20.0f) << i;
    }
}

TEST_F(Materials, RefusesWhatItCannotBuildWithClearMessages)
{
    MaterialCreateInfo noShaders(pass->renderPass, 0, 5, VK_SHADER_STAGE_FRAGMENT_BIT, 0);
    ExpectRefusal(Device(), std::move(noShaders), "ZETORVIN ERROR::Material has no shaders");

    // The record keeps its leading vertex shader and only the type changes to 4, so the refusal
    // comes from the order of the shaders and not from an empty list.
    MaterialCreateInfo computeType = FullScreen("MaterialSpecialization");
    computeType.materialType = 4;
    ExpectRefusal(Device(), std::move(computeType),
                  "ZETORVIN ERROR::Material type 4 needs a compute shader first");

    // A missing file fails before its module; the vertex module made before it is released.
    ExpectRefusal(Device(), FullScreen("NoSuchShader"),
                  "ZETORVIN ERROR::Failed to Open File: Resources/Shaders/Compiled/NoSuchShader.frag.spv");

    MaterialCreateInfo badStage = FullScreen("MaterialSpecialization");
    // A geometry stage has no file suffix, so its path becomes INVALID and the failure shows up as
    // a file that cannot be opened.
    badStage.shaders[1].stage = VK_SHADER_STAGE_GEOMETRY_BIT;
    ExpectRefusal(Device(), std::move(badStage), "ZETORVIN ERROR::Failed to Open File: INVALID");

    const auto images = SolidImages({{1, 1, 1, 1}});
    MaterialCreateInfo sampler = FullScreen("MaterialSample");
    sampler.bindings = {ImageBinding(images, false)};
    sampler.bindings[0]->descriptorType = VK_DESCRIPTOR_TYPE_SAMPLER;
    ExpectRefusal(Device(), std::move(sampler), "ZETORVIN ERROR::Invalid DescriptorInfo");

    // A device whose push-constant limit is below the one range every material declares.
    const uint32_t limit = Device().properties.limits.maxPushConstantsSize;
    // Only the limit stored in the device object is lowered; 128 is below the 176 bytes named in
    // the message. The real value is put back afterwards so that the next case fails for its own
    // reason.
    Device().properties.limits.maxPushConstantsSize = 128;
    ExpectRefusal(Device(), FullScreen("DownsampleBlur"),
                  "ZETORVIN ERROR::Failed to create Pipeline Layout: the device allows 128 bytes of push "
                  "constants, materials push up to 176");
    Device().properties.limits.maxPushConstantsSize = limit;

    MaterialCreateInfo unpaired = FullScreen("MaterialSample");
    auto storage = std::make_shared<BindingInfo>();
    storage->descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    // Two empty entries give the binding one for each frame, leaving the absent partner as the
    // reason for the refusal.
    storage->infos.resize(2);
    unpaired.bindings = {storage};
    ExpectRefusal(Device(), std::move(unpaired),
                  "ZETORVIN ERROR::Storage buffer binding has no storage partner (binding 0)");
}
