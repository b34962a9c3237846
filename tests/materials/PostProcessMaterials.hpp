#pragma once

// The eight materials of the bloom chain and the final post-process, built the way the
// application builds them: one attachment description per attachment and one bloom uniform
// description, shared by every material that binds them.

#include "MaterialCreateInfo.hpp"
#include "ZeBuffer.hpp"
#include "ZeMaterial.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Zetorvin
{
class ZeDevice;
class ZeRenderer;
} // namespace Zetorvin

namespace ZetorvinTest
{

struct PostProcessRow
{
    const char* name;
    uint32_t passId;
    const char* fragmentShader;
    std::vector<uint32_t> attachments; // bound first, in order; the bloom uniforms follow
};

// The rows in the application's order.
const std::vector<PostProcessRow>& PostProcessRows();

// The create record of one row (blend 0, full-screen type 5, back culling, fragment pushes).
Zetorvin::MaterialCreateInfo
PostProcessCreateInfo(Zetorvin::ZeRenderer& renderer, const PostProcessRow& row,
                      std::map<uint32_t, std::shared_ptr<Zetorvin::BindingInfo>>& shared,
                      const std::shared_ptr<Zetorvin::BindingInfo>& bloom);

// The eight materials keyed by pass number.
std::map<uint32_t, std::unique_ptr<Zetorvin::ZeMaterial>>
MakePostProcessMaterials(Zetorvin::ZeDevice& device, Zetorvin::ZeRenderer& renderer,
                         const Zetorvin::UniformSet& bloomBuffers);

// The spread factor k of a chain pass: its push block steps k x half a full-size texel.
float SpreadFactor(uint32_t passId, float downsampleSpread, float upsampleSpread);

} // namespace ZetorvinTest
