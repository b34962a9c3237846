#pragma once

#include <gtest/gtest.h>

#include <string>

namespace ZetorvinTest
{

// The Khronos validation layer, switched on from the environment by the test set-up, writes
// its reports into one log file per test process. These read what arrived since last asked.
std::string TakeNewValidationMessages();
bool ValidationLayerRequested();

// Base fixture of every GPU test: fails the test when the layer reported anything during it.
class ValidatedTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace ZetorvinTest
