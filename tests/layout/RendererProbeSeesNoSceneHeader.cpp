// Compiled as a renderer source: the scene is above the renderer, so this include must fail.
#include "BaseScene.hpp"

int RendererProbeSeesNoSceneHeader()
{
    return 0;
}
