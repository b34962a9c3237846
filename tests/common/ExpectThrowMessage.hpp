#pragma once

#include <gtest/gtest.h>

#include <exception>

namespace ZetorvinTest
{

// Runs the action and expects it to fail with exactly this message.
template <typename F> void ExpectThrowMessage(F&& action, const char* message)
{
    try
    {
        action();
        ADD_FAILURE() << "expected failure: " << message;
    }
    catch (const std::exception& error)
    {
        EXPECT_STREQ(error.what(), message);
    }
}

} // namespace ZetorvinTest
