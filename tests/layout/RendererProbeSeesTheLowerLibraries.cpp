// Compiled as a renderer source: the catalogue and the window record are below the renderer.
#include "AssetCatalogue.hpp"
#include "WindowSettings.hpp"
#include "ZeRenderer.hpp"

int RendererProbeSeesTheLowerLibraries()
{
    return static_cast<int>(Zetorvin::AssetCatalogue::textures.size());
}
