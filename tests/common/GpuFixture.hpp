#pragma once

#include "ValidationLog.hpp"

#include "WindowSettings.hpp"
#include "ZeDevice.hpp"

#include <memory>

namespace ZetorvinTest
{

// A real window (under the test's Xvfb) and the device context on its surface.
struct TestContext
{
    explicit TestContext(int width = 800, int height = 600);

    Zetorvin::WindowSettings settings;
    std::unique_ptr<Zetorvin::ZeDevice> device;
};

// Base fixture of GPU tests: a fresh window and device per test, validation checked after it.
class GpuTest : public ValidatedTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    Zetorvin::ZeDevice& Device() { return *context->device; }
    Zetorvin::WindowSettings& Settings() { return context->settings; }

    std::unique_ptr<TestContext> context;
};

} // namespace ZetorvinTest
