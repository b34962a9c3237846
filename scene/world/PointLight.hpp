#pragma once

namespace Zetorvin
{

// Makes an entity of the sorted list a point light: its colour and position feed the scene's
// light array.
struct PointLight
{
    float intensity = 0.0f;
};

} // namespace Zetorvin
