#include "BaseScene.hpp"

namespace Zetorvin
{

namespace
{
// The window must exist before the device context makes its surface on it.
WindowSettings& OpenedWindow(WindowSettings& settings)
{
    settings.OpenWindow();
    return settings;
}
} // namespace

BaseScene::BaseScene() : device(OpenedWindow(windowSettings)) {}

} // namespace Zetorvin
