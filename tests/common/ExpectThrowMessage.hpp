#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>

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

// The message the action fails with; empty when it succeeds.
template <typename F> std::string ThrownMessage(F&& action)
{
    try
    {
        action();
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "";
}

} // namespace ZetorvinTest
