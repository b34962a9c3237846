/*
 * Checks a particle generator at three points: the ranges a whole cloud keeps, the values that
 * hand-chosen draws give, and the seed taken from the clock. A seed feeds a random generator, six
 * draws make one particle, and 4096 particles make a cloud. The order of the draws is part of the
 * result, so a changed order fails here even if the cloud still looks alike.
 */
#include "ZeParticleSystem.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <random>

using namespace Zetorvin;

namespace
{
// Compares exactly, without a tolerance, since equal seeds must give equal bits. The sizes are
// compared first because the loop indexes both lists by the length of the first.
bool SameParticles(const std::vector<Particle>& a, const std::vector<Particle>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].position != b[i].position || a[i].velocity != b[i].velocity || a[i].color != b[i].color)
            return false;
    return true;
}
} // namespace

TEST(ParticleCloud, EveryParticleLiesInTheShellWithAUnitOutwardVelocity)
{
    for (uint32_t seed : {0u, 1u, 1700000000u})
    {
        const std::vector<Particle> cloud = ZeParticleSystem::MakeParticleCloud(seed);
        ASSERT_EQ(cloud.size(), 4096u);
        for (const Particle& p : cloud)
        {
            EXPECT_EQ(p.position.w, 1.0f);
            const float distance = glm::length(glm::vec3(p.position));
            EXPECT_LE(distance, 0.02f * std::sqrt(2.0f) * 1.0001f);
            // x and y lie on the circle of radius r; z adds at most r again.
            const float r = glm::length(glm::vec2(p.position));
            EXPECT_GE(distance, r);
            EXPECT_LE(distance, r * std::sqrt(2.0f) * 1.0001f);
            EXPECT_NEAR(glm::length(glm::vec3(p.velocity)), 1.0f, 1e-5f);
            EXPECT_EQ(p.velocity.w, 0.0f);
            // For a unit vector that points the same way as the position, the dot product equals
            // the distance. A velocity that pointed inwards would give the negative distance.
            EXPECT_NEAR(glm::dot(glm::vec3(p.velocity), glm::vec3(p.position)), distance, 1e-6f);
            EXPECT_EQ(p.color.a, 1.0f);
            for (int c = 0; c < 3; ++c)
            {
                EXPECT_GE(p.color[c], 0.0f);
                EXPECT_LE(p.color[c], 1.0f);
            }
        }
    }
}

TEST(ParticleCloud, DrawsSixNumbersPerParticleBlueFirst)
{
    std::mt19937 generator(42);
    float u[6];
    // Dividing a 32-bit draw by 2^32 maps it to 0 to 1. The largest draws round up to exactly 1 as
    // floats, which is why the colour checks above allow 1.
    for (float& draw : u)
        draw = static_cast<float>(generator()) / 4294967296.0f;
    const Particle first = ZeParticleSystem::MakeParticleCloud(42).front();
    EXPECT_EQ(first.color, glm::vec4(u[5], u[4], u[3], 1.0f));
    EXPECT_FLOAT_EQ(glm::length(glm::vec2(first.position)), std::sqrt(u[0]) * 0.02f);
}

TEST(ParticleCloud, HandWorkedDrawsAndTheParticleAtTheOrigin)
{
    // u1 = 0.25: r = 0.01; theta = 0; phi = 0.
    const Particle p = ZeParticleSystem::ParticleFromDraws({0.25f, 0.0f, 0.0f, 0.1f, 0.2f, 0.3f});
    EXPECT_EQ(p.position, glm::vec4(0.01f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(p.velocity, glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(p.color, glm::vec4(0.3f, 0.2f, 0.1f, 1.0f));

    // u1 = 0: the particle sits at the origin and moves out along the angles' direction.
    const Particle origin = ZeParticleSystem::ParticleFromDraws({0.0f, 0.125f, 0.125f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(glm::vec3(origin.position), glm::vec3(0.0f));
    EXPECT_FALSE(std::isnan(origin.velocity.x) || std::isnan(origin.velocity.y) ||
                 std::isnan(origin.velocity.z));
    EXPECT_NEAR(glm::length(glm::vec3(origin.velocity)), 1.0f, 1e-6f);
    const float theta = 0.25f * 3.14159f, phi = 0.125f * -2.0f * 3.14159f;
    const glm::vec3 direction = glm::normalize(glm::vec3(std::cos(theta), std::sin(theta), std::sin(phi)));
    EXPECT_NEAR(glm::distance(glm::vec3(origin.velocity), direction), 0.0f, 1e-6f);
    EXPECT_EQ(origin.velocity.w, 0.0f);
}

TEST(ParticleCloud, ListsFilledWithinOneSecondAreIdentical)
{
    // One list starts with three particles and the other empty, so equal results also show that
    // earlier content is replaced, not appended to.
    std::vector<Particle> a(3), b;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        const std::time_t before = std::time(nullptr);
        ZeParticleSystem::InitParticles(a);
        ZeParticleSystem::InitParticles(b);
        // An unchanged second on both sides of the two calls means both saw the same clock value,
        // which is then the seed to compare with.
        if (std::time(nullptr) != before)
            continue; // a second boundary fell between the calls
        EXPECT_EQ(a.size(), 4096u);
        EXPECT_TRUE(SameParticles(a, b));
        EXPECT_TRUE(SameParticles(a, ZeParticleSystem::MakeParticleCloud(static_cast<uint32_t>(before))));
        return;
    }
    GTEST_SKIP() << "the clock kept crossing seconds";
}
