/*
 * Checks that a test door can be built with its cursor row at 0.
 */
#include <gtest/gtest.h>

#include "test_door.h"

TEST(Smoke, DoorBuilds) {
  fakes::TestDoor t;
  EXPECT_EQ(t.door.state.CursorRow, 0);
}
