#include "ValidationLog.hpp"

#include "ExpectThrowMessage.hpp"

#include "DemoMaterials.hpp"
#include "SpirvRules.hpp"
#include "ZeMaterial.hpp"
#include "ZeParticleSystem.hpp"
#include "ZePipeline.hpp"
#include "ZeSwapChain.hpp"
#include "ZeWorker.hpp"
#include "ZetorvinApp.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Zetorvin;

class DemoContent : public ZetorvinTest::ValidatedTest
{
};

// One application for all checks: it builds the 16384 x 8192 atlas, which is slow on a CPU device.
TEST_F(DemoContent, RenderTargetsMaterialsObjectsAndPassBindings)
{
    ZetorvinApp app;

    // Render targets and their mip chains.
    ASSERT_EQ(app.copyTargets.size(), 2u);
    ASSERT_EQ(app.copyDepthTargets.size(), 2u);
    ASSERT_EQ(app.terrainRvtTargets.size(), 1u);
    EXPECT_NE(app.copyTargets[0], app.copyTargets[1]);
    for (const auto& target : app.copyTargets)
        EXPECT_EQ(target->details.mipLevels, 11u);
    for (const auto& target : app.copyDepthTargets)
    {
        EXPECT_EQ(target->details.mipLevels, 1u);
        EXPECT_EQ(target->details.info.format, static_cast<uint32_t>(app.renderer.swapChain->depthFormat));
    }
    const ZeTexture& atlas = *app.terrainRvtTargets[0];
    EXPECT_EQ(atlas.details.width, 16384u);
    EXPECT_EQ(atlas.details.height, 8192u);
    EXPECT_EQ(atlas.details.mipLevels, 15u);
    EXPECT_EQ(atlas.handles.mipViews.size(), 4u);

    // The registry holds the twelve materials of the table, built against the real render passes
    // and shader files; the virtual texture's page-rendering material is the application's own.
    ASSERT_EQ(app.materialRegistry.size(), 12u);
    for (const DemoMaterialRow& row : DemoMaterialTable)
        EXPECT_EQ(app.materialRegistry.count(std::string(row.name)), 1u) << row.name;
    ASSERT_NE(app.terrainComputeMaterial, nullptr);
    EXPECT_EQ(app.terrainComputeMaterial->materialType, 4u);
    ZetorvinTest::ExpectThrowMessage([&] { app.GetMaterial("TerrainComputeMaterial"); },
                                     "ZETORIVN ERROR::Material not yet Loaded!!");
    // What each shader file declares in set 0 is what its material binds there: the same
    // descriptor type, visible to the shader's stage; and its push-constant block fits the
    // material's range. So for the twelve and the page-rendering material.
    std::vector<std::pair<std::string, std::shared_ptr<ZeMaterial>>> materials(app.materialRegistry.begin(),
                                                                               app.materialRegistry.end());
    materials.emplace_back("TerrainComputeMaterial", app.terrainComputeMaterial);
    for (const auto& [name, material] : materials)
    {
        SCOPED_TRACE(name);
        for (const ShaderInfo& shader : material->shaders)
        {
            const std::string path = ZePipeline::ShaderPath(shader.name, shader.stage);
            SCOPED_TRACE(path);
            const std::vector<char> code = ZePipeline::ReadFile(path);
            const ShaderInterface declared = ReflectShader(SpirvWords(code));
            ASSERT_EQ(declared.entryPoints.size(), 1u);
            EXPECT_EQ(declared.entryPoints[0].name, "main");
            EXPECT_EQ(declared.entryPoints[0].stage, shader.stage);
            for (const ShaderDescriptor& descriptor : declared.descriptors)
            {
                SCOPED_TRACE("binding " + std::to_string(descriptor.binding));
                EXPECT_EQ(descriptor.set, 0u);
                EXPECT_EQ(descriptor.count, 1u);
                ASSERT_LT(descriptor.binding, material->bindings.size());
                const BindingInfo& described = *material->bindings[descriptor.binding];
                EXPECT_EQ(descriptor.descriptorType, described.descriptorType)
                    << DescriptorTypeName(descriptor.descriptorType) << " declared, "
                    << DescriptorTypeName(described.descriptorType) << " described";
                EXPECT_NE(described.stageFlags & shader.stage, 0u) << "the binding is hidden from the shader";
            }
            if (declared.pushConstantSize > 0)
            {
                EXPECT_TRUE(material->hasPushConstants);
                EXPECT_LE(declared.pushConstantSize, ZeMaterial::PushConstantSize);
                EXPECT_NE(material->pushConstantStages & shader.stage, 0u);
            }
            // The pipeline's own check agrees.
            EXPECT_EQ(InterfaceDifferences(declared, shader.stage,
                                           OfferedInterface(material->bindings, material->hasPushConstants,
                                                            material->pushConstantStages)),
                      std::vector<std::string>{});
        }
    }
    std::set<const BindingInfo*> sceneBindings;
    for (const DemoMaterialRow& row : DemoMaterialTable)
        if (row.bindings[0] == DemoBinding::Scene)
            sceneBindings.insert(app.GetMaterial(std::string(row.name))->bindings[0].get());
    // Each resource is described once and shared.
    EXPECT_EQ(sceneBindings.size(), 1u);
    const auto hologram = app.GetMaterial("VolumetricHologramMaterial");
    EXPECT_EQ(hologram->colorAttachmentCount, 2u);
    EXPECT_EQ(hologram->bindings[3], app.GetMaterial("VisibilityMaterial")->bindings[1]); // the height map

    // The descriptions the materials share hold the particle systems' storage pair too: two
    // descriptions, each over both systems' whole buffers in list order, for compute shaders.
    // No material binds it.
    const DemoBindings descriptions = app.MakeBindingDescriptions();
    for (size_t binding = 1; binding < descriptions.size(); ++binding)
        EXPECT_NE(descriptions[binding], nullptr) << "binding " << binding;
    const auto& storage = descriptions[static_cast<size_t>(DemoBinding::ParticleStorage)];
    const auto& partner = descriptions[static_cast<size_t>(DemoBinding::ParticleStoragePartner)];
    EXPECT_NE(storage, partner);
    ASSERT_EQ(app.particleSystems.size(), 2u);
    for (const auto& pair : {storage, partner})
    {
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->descriptorType, static_cast<uint32_t>(VK_DESCRIPTOR_TYPE_STORAGE_BUFFER));
        EXPECT_EQ(pair->stageFlags, static_cast<uint32_t>(VK_SHADER_STAGE_COMPUTE_BIT));
        EXPECT_FALSE(pair->dynamic);
        ASSERT_EQ(pair->infos.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(pair->infos[i].buffer.buffer, app.particleSystems[i]->particleBuffer->buffer) << i;
            EXPECT_EQ(pair->infos[i].buffer.offset, 0u) << i;
            EXPECT_EQ(pair->infos[i].buffer.range, app.particleSystems[i]->bufferSize) << i;
        }
    }
    for (const auto& [name, material] : app.materialRegistry)
        for (const auto& binding : material->bindings)
            EXPECT_NE(binding->descriptorType, static_cast<uint32_t>(VK_DESCRIPTOR_TYPE_STORAGE_BUFFER))
                << name;

    // Re-creation replaces every material; an entity made before keeps its own.
    // Held, so that no new material can be given a freed one's address.
    std::set<std::shared_ptr<ZeMaterial>> before;
    for (const auto& [name, material] : app.materialRegistry)
        before.insert(material);
    const std::shared_ptr<ZeMaterial> held = app.GetMaterial("UIMaterial");
    const std::shared_ptr<ZeMaterial> heldPages = app.terrainComputeMaterial;
    app.CreateMaterials();
    ASSERT_EQ(app.materialRegistry.size(), 12u);
    for (const auto& [name, material] : app.materialRegistry)
        EXPECT_EQ(before.count(material), 0u) << name;
    EXPECT_NE(app.GetMaterial("UIMaterial"), held);
    ASSERT_NE(app.terrainComputeMaterial, nullptr);
    EXPECT_NE(app.terrainComputeMaterial, heldPages);
    before.clear();

    // Objects: the UI's logo stays.
    ZeEntity logo(ZeEntity::NextId(), "ZetorvinLogo");
    logo.AddComponent(app.GetMaterial("UIMaterial"), 0);
    const uint32_t logoId = logo.id;
    app.uiList.emplace(logoId, std::move(logo));
    app.CreateObjects();
    EXPECT_EQ(app.uiList.count(logoId), 1u);

    // Pass bindings: the post-process chain by pass, and one worker however often it runs.
    app.BindPassMaterials();
    app.BindPassMaterials();
    EXPECT_EQ(app.renderer.workers.size(), 1u);
    EXPECT_EQ(app.visibilityMaterial, app.GetMaterial("VisibilityMaterial"));
    EXPECT_EQ(app.shadowMappingMaterial, app.GetMaterial("ShadowMappingMaterial"));
    std::set<uint32_t> keys;
    for (const auto& [pass, material] : app.passMaterials)
        keys.insert(pass);
    EXPECT_EQ(keys, (std::set<uint32_t>{3, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(app.passMaterials.at(9), app.GetMaterial("BlurUpHalfMaterial"));

    // Re-made targets are new textures with the same chains.
    app.CreateRenderTargets();
    ASSERT_EQ(app.terrainRvtTargets.size(), 1u);
    EXPECT_EQ(app.terrainRvtTargets[0]->details.mipLevels, 15u);

    // The rest of a swap-chain re-creation: still the twelve, and the pages are rendered into the
    // new atlas.
    app.CreateMaterials();
    app.CreateObjects();
    app.BindPassMaterials();
    EXPECT_EQ(app.materialRegistry.size(), 12u);
    ASSERT_NE(app.terrainComputeMaterial, nullptr);
    EXPECT_EQ(app.terrainComputeMaterial->bindings.at(0)->infos.at(0).image.imageView,
              app.terrainRvtTargets[0]->handles.mipViews.at(0));
}
