// What the line-file writers share at the door's exit: a drop file that
// cannot be written back is a run-time error report, and the file the BBS
// wrote stays as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fixtures.h"
#include "getsys/readers.h"
#include "run_door.h"
#include "session/drop_files.h"
#include "session/end_door.h"
#include "test_door.h"

namespace putsys {
namespace {

TEST(LineWriters, WriteFailureIsReportedAndTheFileKept) {
  const char* names[] = {"CALLINFO.BBS", "DORINFO1.DEF", "SFDOORS.DAT",
                         "USERINFO.DAT", "TRIBBS.SYS"};
  for (const char* name : names) {
    fakes::TestDoor t;
    std::string bytes = fakes::ExampleFile(name);
    t.WriteFile(name, bytes);
    t.WriteFile("DOOR.SYS", "COM0:\r\n38400\r\n");  // beside USERINFO.DAT
    t.door.state.DropFilePath = name;
    ASSERT_EQ(t.RunToEnd([&] { tarvel::SelectDropFile(t.door); }), -1) << name;
    t.door.state.SecurityLevel += 1;  // something to write back
    t.disk.writeFailure = 61;
    EXPECT_EQ(t.RunToEnd([&] { tarvel::EndDoor(t.door, "N"); }), 0) << name;
    EXPECT_NE(t.ScreenText().find("Disk Full"), std::string::npos) << name;
    EXPECT_EQ(t.ReadFile(name), bytes) << name;
  }
}

}  // namespace
}  // namespace putsys
