#pragma once

#include "BindingInfo.hpp"
#include "Particle.hpp"
#include "ZeBuffer.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <vulkan/vulkan.h>

namespace Zetorvin
{

class ZeDevice;

// A device-local buffer of particles, filled once on the host and uploaded; usable as a vertex
// buffer and as a compute storage buffer.
class ZeParticleSystem
{
public:
    static constexpr uint32_t kParticleCount = 4096;

    explicit ZeParticleSystem(ZeDevice& device);
    ZeParticleSystem(const ZeParticleSystem&) = delete;
    ZeParticleSystem& operator=(const ZeParticleSystem&) = delete;

    // Replaces the list with a new cloud of 4096 particles seeded from the calendar time in whole
    // seconds: lists filled within the same second are identical.
    static void InitParticles(std::vector<Particle>& particles);
    // The cloud of 4096 particles of one generator seed.
    static std::vector<Particle> MakeParticleCloud(uint32_t seed);
    // One particle from its six uniform draws in [0, 1], in the order they are drawn.
    static Particle ParticleFromDraws(const std::array<float, 6>& u);

    // Uploads the list into a new particle buffer (through the compute queue); one held before is
    // released.
    void CreateBuffer(const std::vector<Particle>& particles);

    // One storage-buffer binding for compute shaders: each system's whole buffer, in list order.
    static std::unique_ptr<BindingInfo>
    MakeBindingInfo(const std::vector<std::shared_ptr<ZeParticleSystem>>& systems);

    ZeDevice& device;
    std::unique_ptr<ZeBuffer> particleBuffer;
    uint32_t particleCount = 0;
    VkDeviceSize bufferSize = 0;
};

} // namespace Zetorvin
