#include "AppFrames.hpp"

#include "ZeRenderer.hpp"
#include "ZeSwapChain.hpp"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>

using namespace Zetorvin;

namespace ZetorvinTest
{

AppFrames::AppFrames(ZetorvinApp& app) : app(app), camera(run.camera)
{
    app.uiSettingsFile = UiSettingsFile(); // nothing loaded or saved here
    run.fixedTime = FrameTime{};
    try
    {
        app.StartRun(run);
    }
    catch (...)
    {
        // As Run's own way out of a failed set-up.
        try
        {
            app.EndRun(run);
        }
        catch (...)
        {
        }
        throw;
    }
}

AppFrames::~AppFrames()
{
    if (run.ended)
        return;
    try
    {
        app.EndRun(run);
    }
    catch (const std::exception& error)
    {
        // On a failure's way out that failure is the one to see.
        if (std::uncaught_exceptions() > 0)
            return;
        std::cerr << "AppFrames: the run's shutdown failed: " << error.what() << std::endl;
        std::abort();
    }
}

uint32_t AppFrames::RunFrame(float time, float deltaTime)
{
    ZeRenderer& renderer = app.renderer;
    run.fixedTime = FrameTime{time, deltaTime, 0.0f};
    run.panelShown = drawControls;
    const uint64_t before = renderer.frameCounter;
    const bool goesOn = app.RunFrame(run);
    if (!goesOn || renderer.frameCounter != before + 1)
        throw std::runtime_error("the test frame was not drawn");
    return renderer.swapChain->imageIndex;
}

void AppFrames::End()
{
    app.EndRun(run);
}

} // namespace ZetorvinTest
