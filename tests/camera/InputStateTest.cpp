// The action flags: one-shot quit, latched time freeze and mouse look, and which key wins.
#include "ZeInputState.hpp"

#include <gtest/gtest.h>

namespace
{
using namespace Zetorvin;

// Which of Escape, Space, P, Z, X are down in one poll.
std::array<bool, 5> Down(bool escape, bool space, bool p, bool z, bool x)
{
    return {escape, space, p, z, x};
}
} // namespace

TEST(InputState, StartsWithBothMapsSeededAndNothingSet)
{
    ZeInputState input;
    EXPECT_EQ(input.pressed.size(), 2u);
    EXPECT_EQ(input.held.size(), 2u);
    for (int32_t action : {0, 1})
    {
        EXPECT_FALSE(input.pressed.at(action));
        EXPECT_FALSE(input.held.at(action));
    }
    EXPECT_FALSE(input.ConsumeAction(0));
    EXPECT_FALSE(input.ConsumeAction(7));
    EXPECT_FALSE(input.IsHeld(7));
}

TEST(InputState, QuitIsConsumedOnceAndStaysSetUntilThen)
{
    ZeInputState input;
    ApplyActionKeys(Down(true, false, false, false, false), input);
    ApplyActionKeys(Down(false, false, false, false, false), input); // released: still pending
    EXPECT_TRUE(input.ConsumeAction(kQuitAction));
    EXPECT_FALSE(input.ConsumeAction(kQuitAction));
    ApplyActionKeys(Down(true, false, false, false, false), input);
    EXPECT_TRUE(input.ConsumeAction(kQuitAction));
}

TEST(InputState, LatchedFlagsFollowTheLastKeyOfEachPair)
{
    const struct
    {
        std::array<bool, 5> down;
        bool frozenBefore, lookBefore;
        bool frozen, look;
    } cases[] = {
        {Down(false, false, true, false, false), false, false, true, false}, // P freezes
        {Down(false, true, false, false, false), true, false, false, false}, // Space resumes
        {Down(false, true, true, false, false), false, false, true, false},  // P wins over Space
        {Down(false, true, true, false, false), true, false, true, false},
        {Down(false, false, false, true, false), false, false, false, true}, // Z looks
        {Down(false, false, false, false, true), false, true, false, false}, // X stops
        {Down(false, false, false, true, true), false, true, false, false},  // X wins over Z
        {Down(false, false, false, true, true), false, false, false, false},
        {Down(false, false, false, false, false), true, true, true, true},  // up keys keep
        {Down(true, false, false, false, false), true, false, true, false}, // Escape only quits
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        ZeInputState input;
        input.held[kTimeFrozenAction] = cases[i].frozenBefore;
        input.held[kMouseLookAction] = cases[i].lookBefore;
        ApplyActionKeys(cases[i].down, input);
        EXPECT_EQ(input.IsHeld(kTimeFrozenAction), cases[i].frozen) << "case " << i;
        EXPECT_EQ(input.IsHeld(kMouseLookAction), cases[i].look) << "case " << i;
    }
}
