#include "RunState.hpp"

namespace Zetorvin
{

RunState::RunState(const DemoSwitches& runSwitches)
    : switches(runSwitches), cameraEntity(ZeEntity::NextId(), "N/A")
{
    cameraEntity.transform.translation = glm::vec3(3.0f, 7.0f, 23.0f);
    cameraEntity.transform.rotation = glm::vec3(0.0f, 3.1415927f, 0.0f);
    cameraEntity.transform.scale = glm::vec3(1.0f);
    // The reference picture: time frozen, the camera at its start pose, no panel.
    if (switches.Reference())
    {
        fixedTime = DemoSwitches::ReferenceTime();
        panelShown = false;
    }
}

} // namespace Zetorvin
