// What the application's own frame (its StartRun and RunFrame, through AppFrames) records into
// the UI pass: the logo that the run's set-up adds, drawn before the UI library's draw data. The
// draw commands of this executable are kept in a log and handed on (RecordedCommands).
#include "AppFrames.hpp"
#include "RecordedCommands.hpp"
#include "ValidationLog.hpp"

#include "ObjectPushConstants.hpp"
#include "PassIds.hpp"
#include "ZeMaterial.hpp"
#include "ZePipeline.hpp"
#include "ZeRenderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using namespace Zetorvin;
using ZetorvinTest::Recorded;
using ZetorvinTest::RecordedCommand;

class AppFrameUiPass : public ZetorvinTest::ValidatedTest
{
};

// The commands recorded into either of a pass's two command buffers.
std::vector<RecordedCommand> RecordedInPass(const ZeRenderer& renderer, uint32_t passId)
{
    std::vector<RecordedCommand> commands;
    for (const RecordedCommand& command : ZetorvinTest::RecordedCommands())
        if (command.commandBuffer == renderer.commandBuffers[passId][0] ||
            command.commandBuffer == renderer.commandBuffers[passId][1])
            commands.push_back(command);
    return commands;
}
} // namespace

// The logo entity is in the UI list after the run's set-up and pass 14 draws it with the UI
// material, as one six-vertex quad at its place, before the panel's own draws; no other pass
// draws with that material.
TEST_F(AppFrameUiPass, TheLogoIsDrawnInTheUiPassBeforeTheUi)
{
    ZetorvinApp app;
    ZetorvinTest::AppFrames frames(app);
    ASSERT_EQ(app.uiList.size(), 1u);
    const ZeEntity& logo = app.uiList.begin()->second;
    EXPECT_EQ(logo.name, "ZetorvinLogo");
    const std::shared_ptr<ZeMaterial> uiMaterial = app.GetMaterial("UIMaterial");
    const VkPipeline uiPipeline = uiMaterial->pipeline->pipeline;

    frames.drawControls = true; // the panel draws too, after the logo
    ZetorvinTest::ClearRecordedCommands();
    frames.RunFrame(1.0f, 0.016f);

    const std::vector<RecordedCommand> ui = RecordedInPass(app.renderer, UIPass);
    const auto bind = std::find_if(ui.begin(), ui.end(),
                                   [&](const RecordedCommand& c)
                                   { return c.kind == Recorded::BindPipeline && c.pipeline == uiPipeline; });
    ASSERT_NE(bind, ui.end()) << "the UI pass bound no UI material";
    EXPECT_EQ(bind, std::find_if(ui.begin(), ui.end(),
                                 [](const RecordedCommand& c) { return c.kind == Recorded::BindPipeline; }))
        << "the logo's is the pass's first pipeline";
    const auto draw =
        std::find_if(bind, ui.end(), [](const RecordedCommand& c) { return c.kind == Recorded::Draw; });
    ASSERT_NE(draw, ui.end());
    EXPECT_EQ(draw->count, 6u);
    EXPECT_EQ(draw->instances, 1u);
    if (uiMaterial->hasPushConstants)
    {
        const auto push = std::find_if(
            bind, draw, [](const RecordedCommand& c) { return c.kind == Recorded::PushConstants; });
        ASSERT_NE(push, draw) << "the logo's place was not pushed";
        ASSERT_EQ(push->bytes.size(), sizeof(ObjectPushConstants));
        ObjectPushConstants pushed;
        std::memcpy(&pushed, push->bytes.data(), sizeof(pushed));
        EXPECT_EQ(pushed.modelMatrix, ZeEntity::TransformMatrix(logo.transform));
        EXPECT_FLOAT_EQ(pushed.modelMatrix[3][0], 0.92f);
        EXPECT_FLOAT_EQ(pushed.modelMatrix[3][1], 0.85f);
        EXPECT_FLOAT_EQ(pushed.modelMatrix[0][0], 0.0625f);
    }
    // The panel's draw data follows the logo.
    EXPECT_NE(std::find_if(draw, ui.end(),
                           [](const RecordedCommand& c) { return c.kind == Recorded::DrawIndexed; }),
              ui.end());

    for (uint32_t pass = FirstPassId; pass <= LastPassId; ++pass)
    {
        if (pass == UIPass)
            continue;
        for (const RecordedCommand& command : RecordedInPass(app.renderer, pass))
            EXPECT_FALSE(command.kind == Recorded::BindPipeline && command.pipeline == uiPipeline)
                << "pass " << pass << " binds the UI material";
    }
}
