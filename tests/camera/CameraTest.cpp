// The fly camera's arithmetic (moves, turns, clamps) and the view matrices, without a window.
#include "CameraController.hpp"
#include "Transform.hpp"
#include "ZeCamera.hpp"

#include <glm/gtc/matrix_access.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace Zetorvin;

// 85 degrees in radians (85 * pi / 180). The clamp test compares with it exactly, so it must equal
// the controller's limit as a float.
constexpr float kPitchLimit = 1.4835298f;

// The values index the array passed to CameraController::Step, so their order must match the order
// Step reads; reordering them presses different keys.
enum Key
{
    Left,
    Right,
    Forward,
    Backward,
    Up,
    Down,
    Fast,
    Slow
};

std::array<bool, 8> Keys(std::initializer_list<Key> down)
{
    std::array<bool, 8> keys{};
    for (Key key : down)
        keys[key] = true;
    return keys;
}

Transform Pose(float pitch, float yaw)
{
    Transform transform;
    transform.translation = {3.0f, 7.0f, 23.0f};
    transform.rotation = {pitch, yaw, 0.0f};
    return transform;
}

// Repeats the forward formula of ZeCamera::SetView on its own, so a sign change there makes the
// view test fail. The result has unit length, which lets the tests scale it by a distance.
glm::vec3 ViewDirection(float pitch, float yaw)
{
    return {std::cos(pitch) * std::sin(yaw), -std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}
} // namespace

TEST(CameraMove, StepsAtEachSpeedAlongTheViewDirection)
{
    // Distances for a step of 0.5 s: the base speed is 3.96 units per second, giving 1.98. Fast
    // doubles it, Slow quarters it, and both together halve it: 1.98 * 2 / 4 = 0.99.
    const struct
    {
        std::initializer_list<Key> down;
        float distance;
    } cases[] = {{{Forward}, 1.98f},
                 {{Forward, Fast}, 3.96f},
                 {{Forward, Slow}, 0.495f},
                 {{Forward, Fast, Slow}, 0.99f}};
    const CameraController controller;
    for (const auto& c : cases)
    {
        // Pitch and yaw are both nonzero, so all three components of the direction take part.
        Transform transform = Pose(0.3f, 1.1f);
        const glm::vec3 start = transform.translation;
        controller.Step(Keys(c.down), 0.5f, transform);
        ExpectNear(transform.translation - start, ViewDirection(0.3f, 1.1f) * c.distance);
    }
}

TEST(CameraMove, KeyCombinationsAreNormalisedOrCancel)
{
    const CameraController controller;
    Transform transform = Pose(0.0f, 0.0f);
    controller.Step(Keys({Forward, Right}), 0.5f, transform);
    const glm::vec3 moved = transform.translation - glm::vec3(3, 7, 23);
    // Two unit directions simply added would move 1.98 * sqrt(2), about 2.8.
    EXPECT_NEAR(glm::length(moved), 1.98f, 1e-5f);
    ExpectNear(moved, glm::normalize(glm::vec3(1, 0, 1)) * 1.98f); // forward +Z, right +X

    // Opposed keys sum to a zero vector, which must not be normalised: dividing by its zero length
    // would give NaN. Speed keys alone give no direction either. The comparison is exact because
    // the position must not change at all.
    for (auto keys : {Keys({Forward, Backward}), Keys({Left, Right}), Keys({Up, Down}), Keys({Fast, Slow})})
    {
        Transform still = Pose(0.2f, 0.4f);
        controller.Step(keys, 0.5f, still);
        EXPECT_EQ(still.translation, glm::vec3(3, 7, 23));
    }
    Transform noTime = Pose(0.2f, 0.4f);
    controller.Step(Keys({Forward, Right, Up}), 0.0f, noTime);
    EXPECT_EQ(noTime.translation, glm::vec3(3, 7, 23));

    Transform back = Pose(0.0f, 0.0f);
    controller.Step(Keys({Backward, Left, Down}), 0.5f, back);
    // Three directions at once still cover 1.98 in total, about -1.143 on each axis.
    ExpectNear(back.translation - glm::vec3(3, 7, 23), glm::normalize(glm::vec3(-1, -1, -1)) * 1.98f);
}

TEST(CameraMove, UpIsStraightUpAtLevelAndKeepsItsLengthWhenPitched)
{
    const CameraController controller;
    Transform level = Pose(0.0f, 0.7f);
    controller.Step(Keys({Up}), 0.5f, level);
    ExpectNear(level.translation - glm::vec3(3, 7, 23), glm::vec3(0.0f, 1.98f, 0.0f));

    // At the steepest pitch, up has to tilt with the view. A step along world up would give a dot
    // product of about -0.996 with the view direction instead of 0; the tilted step still rises,
    // by about 1.98 * cos(85 degrees) = 0.17.
    Transform pitched = Pose(kPitchLimit, 0.7f);
    controller.Step(Keys({Up}), 0.5f, pitched);
    const glm::vec3 moved = pitched.translation - glm::vec3(3, 7, 23);
    EXPECT_NEAR(glm::length(moved), 1.98f, 1e-4f);
    EXPECT_NEAR(glm::dot(glm::normalize(moved), ViewDirection(kPitchLimit, 0.7f)), 0.0f,
                1e-4f); // across the view
    EXPECT_GT(moved.y, 0.0f);
}

TEST(CameraLook, OnlyTheDirectionOfTheCursorCounts)
{
    const CameraController controller;
    // With dt = 0.1 the turn is 2 * 0.1 = 0.2 radians, however far the cursor is from the centre
    // (800, 450). Screen y grows downwards, so a cursor below the centre raises pitch, which looks
    // down.
    const struct
    {
        double x, y;
        float pitch, yaw;
    } cases[] = {
        {801.0, 450.0, 0.5f, 1.0f + 0.2f}, // 1 px right: yaw grows by 2 * dt
        {900.0, 450.0, 0.5f, 1.0f + 0.2f}, // 100 px right: the same
        {700.0, 450.0, 0.5f, 1.0f - 0.2f}, // left
        {800.0, 350.0, 0.3f, 1.0f},        // above the centre: pitch down means looking up
        {800.0, 550.0, 0.7f, 1.0f},        // below
        {800.7, 450.9, 0.5f, 1.0f},        // fractions of a pixel are truncated away
    };
    for (const auto& c : cases)
    {
        Transform transform = Pose(0.5f, 1.0f);
        controller.Look(800, 450, c.x, c.y, 0.1f, transform);
        EXPECT_NEAR(transform.rotation.x, c.pitch, 1e-6f) << c.x << "," << c.y;
        EXPECT_NEAR(transform.rotation.y, c.yaw, 1e-6f) << c.x << "," << c.y;
    }

    // A far-off cursor with no elapsed time must leave the rotation exactly as it was.
    Transform still = Pose(0.5f, 1.0f);
    controller.Look(800, 450, 900.0, 900.0, 0.0f, still);
    EXPECT_EQ(still.rotation, glm::vec3(0.5f, 1.0f, 0.0f));
}

TEST(CameraLook, PitchStopsAtEightyFiveDegreesAndYawWraps)
{
    const CameraController controller;
    // The unclamped pitch would be 1.4 + 2 * 1 = 3.4, far past the limit; the upward case mirrors
    // it at -3.4.
    Transform down = Pose(1.4f, 0.0f);
    controller.Look(800, 450, 800.0, 900.0, 1.0f, down);
    EXPECT_EQ(down.rotation.x, kPitchLimit);
    Transform up = Pose(-1.4f, 0.0f);
    controller.Look(800, 450, 800.0, 0.0, 1.0f, up);
    EXPECT_EQ(up.rotation.x, -kPitchLimit);

    Transform wrapped = Pose(0.0f, 0.0f);
    // A negative yaw gets one full turn added: -0.1 becomes about 6.183.
    controller.Look(800, 450, 799.0, 450.0, 0.05f, wrapped); // yaw 0 - 0.1
    EXPECT_EQ(wrapped.rotation.y, 6.2831855f - 0.1f);
    Transform over = Pose(0.0f, 6.2f);
    controller.Look(800, 450, 801.0, 450.0, 0.05f, over); // 6.3 wraps to about 0.0168
    EXPECT_NEAR(over.rotation.y, 6.3f - 6.2831855f, 1e-5f);
}

TEST(CameraView, LooksAlongTheForwardDirectionFromThePosition)
{
    // The second pose has a roll of 0.3, which the expected direction ignores, so the checks also
    // show that roll has no effect. The third looks upwards from the origin.
    const struct
    {
        glm::vec3 position, rotation;
    } poses[] = {
        {{3, 7, 23}, {0, 3.1415927f, 0}}, {{-2, 1, 5}, {0.4f, 0.9f, 0.3f}}, {{0, 0, 0}, {-1.2f, 5.5f, 0}}};
    for (const auto& pose : poses)
    {
        ZeCamera camera;
        camera.SetView(pose.position, pose.rotation);
        const glm::vec3 forward = ViewDirection(pose.rotation.x, pose.rotation.y);
        // The camera's own position maps to the view-space origin, and a point one unit ahead to
        // (0, 0, -1), since a right-handed view looks down -Z.
        ExpectNear(glm::vec3(camera.view * glm::vec4(pose.position, 1.0f)), glm::vec3(0.0f));
        ExpectNear(glm::vec3(camera.view * glm::vec4(pose.position + forward, 1.0f)), glm::vec3(0, 0, -1));
        // Right-handed with +Y up: world up stays in the upper half of the view.
        EXPECT_GT((camera.view * glm::vec4(0, 1, 0, 0)).y, 0.0f);
        // The inverse view maps camera space to the world, so its translation column is the
        // camera's position.
        ExpectNear(glm::vec3(glm::column(camera.inverseView, 3)), pose.position);
        const glm::mat4 product = camera.inverseView * camera.view;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(product[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
    }
    ZeCamera start;
    start.SetView({3, 7, 23}, {0, 3.1415927f, 0});
    // Yaw pi looks down -Z, the look-at's own axis: the view is a pure translation.
    ExpectNear(glm::vec3(glm::column(start.view, 0)), glm::vec3(1, 0, 0));
    // With no rotation left, the translation is just the negated position. The float pi is
    // slightly off, but over these distances the error stays within the 1e-5 tolerance.
    ExpectNear(glm::vec3(glm::column(start.view, 3)), glm::vec3(-3, -7, -23));
}
