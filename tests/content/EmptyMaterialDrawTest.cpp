// Draws asked to bind a material that is absent. Nothing is recorded into the stand-in command
// buffer (RecordedCommands.hpp); the model and materials are stand-ins that are only compared,
// so a bind or draw that looked into them would crash the test.
#include "RecordedCommands.hpp"

#include "SceneDrawing.hpp"

#include "ZeRenderer.hpp"

#include <gtest/gtest.h>

using namespace Zetorvin;

namespace
{
// Handles that are only compared and never looked into (no draw reaches them).
template <typename T> std::shared_ptr<T> StandIn(const std::shared_ptr<int>& owner)
{
    return std::shared_ptr<T>(owner, reinterpret_cast<T*>(owner.get()));
}
} // namespace

TEST(EmptyMaterialDraw, NeitherBoundNorDrawnWith)
{
    const auto owner = std::make_shared<int>(0);
    FrameInfo frame;
    RenderList list;
    ZeEntity entity(7, "model::none");
    entity.SetModel(StandIn<ZeModel>(owner));
    list.emplace(entity.id, std::move(entity));

    ZetorvinTest::ClearRecordedCommands();
    const VkCommandBuffer commands = ZetorvinTest::RecordingCommandBuffer();

    // A pass whose one material is absent draws nothing.
    DrawListWithMaterial(DrawContext{frame, commands, VK_PIPELINE_BIND_POINT_GRAPHICS, list, nullptr});
    EXPECT_TRUE(ZetorvinTest::RecordedCommands().empty());

    // An absent wanted material binds nothing and leaves the last-bound one as it was.
    const std::shared_ptr<ZeMaterial> previous = StandIn<ZeMaterial>(owner);
    std::shared_ptr<ZeMaterial> lastBound = previous;
    EXPECT_FALSE(BindMaterialIfChanged(nullptr, lastBound, frame, commands, VK_PIPELINE_BIND_POINT_GRAPHICS));
    EXPECT_EQ(lastBound, previous);
    std::shared_ptr<ZeMaterial> noneYet;
    EXPECT_FALSE(BindMaterialIfChanged(nullptr, noneYet, frame, commands, VK_PIPELINE_BIND_POINT_GRAPHICS));
    EXPECT_EQ(noneYet, nullptr);
    EXPECT_TRUE(ZetorvinTest::RecordedCommands().empty());
}
