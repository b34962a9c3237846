#include "ZetorvinApp.hpp"

#include "DemoMaterials.hpp"
#include "MaterialCreateInfo.hpp"
#include "TerrainPageRenderer.hpp"
#include "UniformUpload.hpp"
#include "ZeMaterial.hpp"
#include "ZeParticleSystem.hpp"
#include "ZeSwapChain.hpp"

#include <GLFW/glfw3.h>

#include <array>

namespace Zetorvin
{

ZetorvinApp::ZetorvinApp()
{
    CreateUniformBuffers();
    CreateRenderTargets();
    LoadTextures(AssetCatalogue::appTextureLoadList);
    LoadModels(AssetCatalogue::appModelLoadList);
    CreateParticleSystems();
    // The materials bind the uniform sets, pass attachments and textures made above; the
    // objects take the registered models and materials.
    CreateMaterials();
    CreateObjects();
}

void ZetorvinApp::CreateUniformBuffers()
{
    Zetorvin::CreateUniformBuffers(sceneUniformBuffers, device, SceneUniformsSize);
    Zetorvin::CreateUniformBuffers(shadowUniformBuffers, device, ShadowUniformsSize);
    Zetorvin::CreateUniformBuffers(bloomUniformBuffers, device, BloomUniformsSize);
    Zetorvin::CreateUniformBuffers(hologramUniformBuffers, device, HologramUniformsSize);
    Zetorvin::CreateUniformBuffers(pageTableBuffers, device, PageTableSize);
    // The page table is written only when a feedback job has finished, not per frame, so both
    // frame indices bind the same buffer.
    pageTableBuffers[1] = pageTableBuffers[0];
}

namespace
{
RenderTargetInfo TargetInfo(uint32_t width, uint32_t height, uint32_t channels, TextureInfo info,
                            uint32_t mipLevels)
{
    RenderTargetInfo target;
    target.width = width;
    target.height = height;
    target.channels = channels;
    target.info = std::move(info);
    target.mipLevels = mipLevels;
    return target;
}
} // namespace

void ZetorvinApp::CreateRenderTargets()
{
    // floor(log2(1920)) + 1 levels: the copy pass fills the chain for blurred reads.
    copyTargets = CreateRenderTargetTextures(
        device,
        TargetInfo(1920, 1080, 4,
                   {"Copy", 7, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER,
                    VK_FORMAT_R8G8B8A8_SRGB, 0},
                   11),
        2);
    const uint32_t depthFormat = static_cast<uint32_t>(renderer.swapChain->depthFormat);
    copyDepthTargets = CreateRenderTargetTextures(
        device,
        TargetInfo(
            1920, 1080, 1,
            {"CopyDepth", 2, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, depthFormat, 0}, 1),
        2);
    // The virtual texture's atlas: one level asked for, the whole chain made by the flag. The old
    // atlas goes first so that two never hold memory at once.
    terrainRvtTargets.clear();
    terrainRvtTargets = CreateRenderTargetTextures(device, MakeTerrainRvtTargetInfo(), 1);
}

void ZetorvinApp::CreateParticleSystems()
{
    particleSystems.clear();
    particleSystems.resize(2);
    for (std::shared_ptr<ZeParticleSystem>& entry : particleSystems)
    {
        std::vector<Particle> particles;
        ZeParticleSystem::InitParticles(particles);
        auto system = std::make_shared<ZeParticleSystem>(device);
        system->CreateBuffer(particles);
        entry = std::move(system);
    }
}

DemoBindings ZetorvinApp::MakeBindingDescriptions()
{
    DemoBindings descriptions;
    auto at = [&descriptions](DemoBinding binding) -> std::shared_ptr<BindingInfo>&
    { return descriptions[static_cast<size_t>(binding)]; };
    at(DemoBinding::Scene) = MakeUniformBindingInfo(sceneUniformBuffers, VK_SHADER_STAGE_ALL);
    at(DemoBinding::Shadow) = MakeUniformBindingInfo(shadowUniformBuffers, VK_SHADER_STAGE_VERTEX_BIT);
    at(DemoBinding::Bloom) = MakeUniformBindingInfo(bloomUniformBuffers, VK_SHADER_STAGE_FRAGMENT_BIT);
    at(DemoBinding::Hologram) = MakeUniformBindingInfo(
        hologramUniformBuffers, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT);
    at(DemoBinding::PageTable) =
        MakeUniformBindingInfo(pageTableBuffers, VK_SHADER_STAGE_FRAGMENT_BIT | VK_SHADER_STAGE_COMPUTE_BIT);
    const std::pair<DemoBinding, uint32_t> attachments[] = {
        {DemoBinding::MainColor, MainColorAttachment},
        {DemoBinding::SecondColor, SecondColorAttachment},
        {DemoBinding::BloomHalf, BloomHalfAttachment},
        {DemoBinding::BloomQuarter, BloomQuarterAttachment},
        {DemoBinding::BloomEighth, BloomEighthAttachment},
        {DemoBinding::BloomSixteenth, BloomSixteenthAttachment},
    };
    for (const auto& [binding, attachment] : attachments)
        at(binding) = renderer.MakeAttachmentBindingInfo(attachment, VK_SHADER_STAGE_FRAGMENT_BIT);
    const std::pair<DemoBinding, uint32_t> textures[] = {
        {DemoBinding::Heightmap, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT},
        {DemoBinding::HologramPattern, VK_SHADER_STAGE_FRAGMENT_BIT},
        {DemoBinding::Logo, VK_SHADER_STAGE_FRAGMENT_BIT},
    };
    for (const auto& [binding, stages] : textures)
        at(binding) = GetTextureBinding(DemoBindingTexture(binding)->name, stages);
    // A storage binding is one of a pair: the first one's buffers feed both bindings, alternating
    // by frame index; the second gives the second binding its type and stages.
    for (DemoBinding binding : {DemoBinding::ParticleStorage, DemoBinding::ParticleStoragePartner})
        at(binding) = ZeParticleSystem::MakeBindingInfo(particleSystems);
    return descriptions;
}

void ZetorvinApp::CreateMaterials()
{
    materialRegistry.clear();
    terrainComputeMaterial.reset();

    // Each resource is described once and shared by every material that binds it.
    const DemoBindings descriptions = MakeBindingDescriptions();

    // The page-rendering material's textures, compute stage; looked up with the others so that
    // a missing texture fails before any material exists.
    std::shared_ptr<BindingInfo> pageHeightMap =
        GetTextureBinding(AssetCatalogue::heightmapH.name, VK_SHADER_STAGE_COMPUTE_BIT);
    std::shared_ptr<BindingInfo> pageBaseColour =
        GetTextureBinding("Hologram_BC.tga", VK_SHADER_STAGE_COMPUTE_BIT);

    for (const DemoMaterialRow& row : DemoMaterialTable)
    {
        MaterialCreateInfo createInfo(renderer.GetRenderPassHandle(row.passId), row.blendMode,
                                      row.materialType, row.pushStages, row.cullMode);
        createInfo.name = std::string(row.name);
        createInfo.AddVertexShader(std::string(row.vertexShader));
        if (!row.fragmentShader.empty())
            createInfo.AddFragmentShader(std::string(row.fragmentShader));
        for (DemoBinding binding : row.bindings)
            if (binding != DemoBinding::None)
                createInfo.bindings.push_back(descriptions[static_cast<size_t>(binding)]);
        std::shared_ptr<ZeMaterial> material = ZeMaterial::Create(device, std::move(createInfo));
        materialRegistry.try_emplace(std::string(row.name), std::move(material));
    }

    // The virtual texture's pages are rendered from the height map and the base colour into
    // the atlas made by CreateRenderTargets. Not one of the pass materials: the application
    // keeps it itself, and the registry holds exactly the table's twelve.
    terrainComputeMaterial = ZeMaterial::Create(
        device, MakeTerrainComputeMaterialInfo(terrainRvtTargets.at(0), std::move(pageHeightMap),
                                               std::move(pageBaseColour)));
}

void ZetorvinApp::CreateObjects()
{
    shadowCasterList.clear();
    unshadowedList.clear();
    sortedList.clear();
    AddObject(Transform{}, AssetCatalogue::models[18], {"VolumetricHologramMaterial"});
}

void ZetorvinApp::BindPassMaterials()
{
    passMaterials.clear();
    shadowMappingMaterial = GetMaterial("ShadowMappingMaterial");
    visibilityMaterial = GetMaterial("VisibilityMaterial");
    const std::pair<uint32_t, const char*> chain[] = {
        {BloomDownHalfPass, "BlurDownHalfMaterial"},
        {BloomDownQuarterPass, "BlurDownQuarterMaterial"},
        {BloomDownEighthPass, "BlurDownEighthMaterial"},
        {BloomDownSixteenthPass, "BlurDownSixteenthMaterial"},
        {BloomUpEighthPass, "BlurUpEighthMaterial"},
        {BloomUpQuarterPass, "BlurUpQuarterMaterial"},
        {BloomUpHalfPass, "BlurUpHalfMaterial"},
        {PostProcessPass, "PostProcessMaterial"},
    };
    for (const auto& [pass, name] : chain)
        passMaterials.emplace(pass, GetMaterial(name));
    // Releasing a worker stops and joins its thread.
    renderer.workers.clear();
    renderer.AddWorker();
}

void ZetorvinApp::UpdateEffectUniforms(int32_t frameIndex, float time)
{
    const size_t index = static_cast<size_t>(frameIndex);
    UploadUniformBlock(*bloomUniformBuffers.at(index), MakeBloomUniforms(tuning, time));
    UploadUniformBlock(*hologramUniformBuffers.at(index), MakeHologramUniforms(tuning));
}

} // namespace Zetorvin
