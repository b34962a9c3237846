#include "ZeParticleSystem.hpp"

#include "DeviceUpload.hpp"
#include "ZeDevice.hpp"

#include <cmath>
#include <ctime>
#include <random>

namespace Zetorvin
{

ZeParticleSystem::ZeParticleSystem(ZeDevice& device) : device(device) {}

void ZeParticleSystem::InitParticles(std::vector<Particle>& particles)
{
    particles = MakeParticleCloud(static_cast<uint32_t>(std::time(nullptr)));
}

std::vector<Particle> ZeParticleSystem::MakeParticleCloud(uint32_t seed)
{
    std::mt19937 generator(seed);
    auto uniform = [&generator] { return static_cast<float>(generator()) / 4294967296.0f; };

    std::vector<Particle> particles;
    particles.reserve(kParticleCount);
    for (uint32_t i = 0; i < kParticleCount; ++i)
    {
        std::array<float, 6> u{};
        for (float& draw : u)
            draw = uniform();
        particles.push_back(ParticleFromDraws(u));
    }
    return particles;
}

Particle ZeParticleSystem::ParticleFromDraws(const std::array<float, 6>& u)
{
    const float r = std::sqrt(u[0]) * 0.02f;
    const float theta = (u[1] + u[1]) * 3.14159f;
    const float phi = u[2] * -2.0f * 3.14159f;

    Particle particle;
    const glm::vec3 direction(std::cos(theta), std::sin(theta), std::sin(phi));
    const glm::vec3 position = direction * r;
    particle.position = glm::vec4(position, 1.0f);
    const float length =
        std::sqrt(position.x * position.x + position.y * position.y + position.z * position.z);
    // At the origin the way out is the direction the angles point in (its x, y part is a point of
    // the unit circle, so it is never zero): every velocity stays a unit vector.
    const glm::vec3 away = length > 0.0f ? position : direction;
    const float awayLength = length > 0.0f ? length : std::sqrt(glm::dot(direction, direction));
    particle.velocity = glm::vec4(away * (1.0f / awayLength), 0.0f);
    // The fourth draw is blue, the fifth green, the sixth red.
    particle.color = glm::vec4(u[5], u[4], u[3], 1.0f);
    return particle;
}

void ZeParticleSystem::CreateBuffer(const std::vector<Particle>& particles)
{
    const uint32_t count = static_cast<uint32_t>(particles.size());
    const uint32_t copySize = static_cast<uint32_t>(sizeof(Particle)) * count;
    // A failed upload leaves the system as it was.
    particleBuffer =
        UploadDeviceLocal(device, particles.data(), sizeof(Particle), count,
                          VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT |
                              VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                          copySize, ComputeQueueKind);
    particleCount = count;
    bufferSize = copySize;
}

std::unique_ptr<BindingInfo>
ZeParticleSystem::MakeBindingInfo(const std::vector<std::shared_ptr<ZeParticleSystem>>& systems)
{
    auto binding = std::make_unique<BindingInfo>();
    binding->descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    binding->stageFlags = VK_SHADER_STAGE_COMPUTE_BIT;
    binding->dynamic = false;
    for (const std::shared_ptr<ZeParticleSystem>& system : systems)
    {
        DescriptorInfo info{};
        // A system not yet uploaded has no buffer to describe.
        info.buffer = {system->particleBuffer ? system->particleBuffer->buffer : VK_NULL_HANDLE, 0,
                       system->bufferSize};
        binding->infos.push_back(info);
    }
    return binding;
}

} // namespace Zetorvin
