// SPDX-License-Identifier: MIT
// The test programs' main: GoogleTest's, with the guard that fails a test
// after which a device node of the machine's /dev is gone or changed.
#include <gtest/gtest.h>

#include "machine_guard.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(
      new fakes::MachineDevices());
  return RUN_ALL_TESTS();
}
