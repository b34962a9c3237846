#include "ZeEntity.hpp"

#include <gtest/gtest.h>

using namespace Zetorvin;

// Alone in its process: nothing has taken an id before.
TEST(EntityIds, TheFirstEntityOfTheProcessHasIdZero)
{
    ZeEntity first("first", nullptr, {});
    EXPECT_EQ(first.id, 0u);
    EXPECT_EQ(ZeEntity::CreateRvtManager().id, 1u);
}
