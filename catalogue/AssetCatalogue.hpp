#pragma once

#include "MaterialInfo.hpp"
#include "ResourcePaths.hpp"
#include "TextureInfo.hpp"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace Zetorvin
{

// Ordered references to catalogue entries (never copies), as the loaders take them.
using TextureLoadList = std::vector<std::reference_wrapper<const TextureInfo>>;
using ModelLoadList = std::vector<std::reference_wrapper<const std::string>>;

// The compiled-in vocabulary of the engine's assets. Every value is a constant built before
// main runs (from literals only: nothing that can fail for the machine it runs on); the stored
// strings are the exact registry keys and file-name stems.
struct AssetCatalogue
{
    // The 37 texture descriptions, in catalogue order; the named entries below refer into it.
    static const std::array<TextureInfo, 37> textures;

    static const TextureInfo& checkerBc;
    static const TextureInfo& woodenFloor;
    static const TextureInfo& white;
    static const TextureInfo& black;
    static const TextureInfo& marble;
    static const TextureInfo& testBlur;
    static const TextureInfo& waterIndirect;
    static const TextureInfo& hologramPattern;
    static const TextureInfo& tigerStripesBc;
    static const TextureInfo& noiseD;
    static const TextureInfo& heightmapH;
    static const TextureInfo& splatMapD;
    static const TextureInfo& grassBc;
    static const TextureInfo& dirtBc;
    static const TextureInfo& cobblestoneBc;
    static const TextureInfo& leavesBc;
    static const TextureInfo& barkBc;
    static const TextureInfo& goldBc;
    static const TextureInfo& gray;
    static const TextureInfo& hologramBc;
    static const TextureInfo& testAlphaBc;
    static const TextureInfo& woodenN;
    static const TextureInfo& stoneN;
    static const TextureInfo& metalN;
    static const TextureInfo& defaultN;
    static const TextureInfo& barkN;
    static const TextureInfo& grassN;
    static const TextureInfo& dirtN;
    static const TextureInfo& cobblestoneN;
    static const TextureInfo& skyBox;
    static const TextureInfo& yokohama;
    static const TextureInfo& zetorvinLogo;
    // Render-target labels: they name no file and describe the pass-output attachments.
    static const TextureInfo& mainTarget;
    static const TextureInfo& shadowTarget;
    static const TextureInfo& depthBufferTarget;
    static const TextureInfo& postProcessTarget;
    static const TextureInfo& visibilityTarget;

    static const std::array<std::string, 20> models;
    static const std::array<MaterialInfo, 36> materials;
    static const std::array<std::string, 20> shaders;
    // The UI font, a file in the fonts folder.
    static constexpr const char* uiFont = "NeusharpBold.otf";

    // What the application loads at start-up, in this order.
    static const TextureLoadList appTextureLoadList;
    static const ModelLoadList appModelLoadList;
    // A second pair kept beside the scene base; nothing reads it.
    static const TextureLoadList sceneTextureLoadList;
    static const ModelLoadList sceneModelLoadList;
};

} // namespace Zetorvin
