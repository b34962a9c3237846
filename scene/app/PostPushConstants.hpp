#pragma once

#include <cstddef>

namespace Zetorvin
{

// The push block of the bloom and post-process passes (16 bytes, fragment stage): the texel
// step at which the pass samples its input, already scaled by the pass's spread.
struct PostPushConstants
{
    float texelStepX = 0.0f; // spread * 0.5 / render width
    float texelStepY = 0.0f; // spread * 0.5 / render height
    float unused0 = 0.0f;
    float unused1 = 0.0f;
};

static_assert(sizeof(PostPushConstants) == 16);
static_assert(offsetof(PostPushConstants, texelStepY) == 4);

} // namespace Zetorvin
