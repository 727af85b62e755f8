// SPDX-License-Identifier: MIT
// The host PC under a BBS that limits the size of the files its doors
// write (ulimit -f in its start script): a write-back past the limit is a
// failure the DOS services answer, and the program lives on to report it,
// give back both terminals and leave the old drop file whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dosio/error_numbers.h"
#include "dosio/host_pc.h"
#include "run_door.h"

namespace dosio {
namespace {

TEST(HostLimits, WritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
  fakes::CurrentFolder folder;  // a scratch folder as the current directory
  ::setenv("TARVEL_CONSOLE", "none", 1);
  HostPc pc(HostSwitches{});
  ::unsetenv("TARVEL_CONSOLE");
  struct sigaction disposition {};
  ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &disposition), 0);
  EXPECT_EQ(disposition.sa_handler, SIG_IGN);

  const std::string old = "COM1:\r\n38400\r\n";
  folder.Write("DOOR.SYS", old);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limited = before;
  limited.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  int error =
      pc.Platform().disk.WriteFileAtomic("DOOR.SYS", std::string(4096, 'x'));
  int small = pc.Platform().disk.AppendFile("TARVEL.ERR", "a line\r\n");
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);

  EXPECT_EQ(error, kDiskFull);  // the space allowed is used up, as a quota
  EXPECT_EQ(small, 0);
  EXPECT_EQ(folder.Read("DOOR.SYS"), old);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
    ++entries;
  }
  EXPECT_EQ(entries, 2);  // DOOR.SYS and TARVEL.ERR
}

}  // namespace
}  // namespace dosio
