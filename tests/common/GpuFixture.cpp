/*
 * Opens a window, then creates a device on it, anew for each GPU test.
 */
#include "GpuFixture.hpp"

namespace ZetorvinTest
{

TestContext::TestContext(int width, int height)
{
    settings.width = width;
    settings.height = height;
    settings.OpenWindow();
    device = std::make_unique<Zetorvin::ZeDevice>(settings);
}

void GpuTest::SetUp()
{
    ValidatedTest::SetUp();
    context = std::make_unique<TestContext>();
}

void GpuTest::TearDown()
{
    // Destroyed before the base tear-down, so the validation check also covers the device's
    // destruction.
    context.reset();
    ValidatedTest::TearDown();
}

} // namespace ZetorvinTest
