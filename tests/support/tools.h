// SPDX-License-Identifier: MIT
// Programs the tests run besides the door (tmux, man, cmake). A test that
// cannot run for want of one skips with MissingTool's reason:
//   if (!fakes::HaveProgram("man")) GTEST_SKIP() << fakes::MissingTool("man");
// `make test` lists every skip with its reason, and .ci/run, which installs
// all of them through scripts/install-deps, fails on a skip of this kind.
#pragma once

#include <string>

namespace fakes {

// Whether an executable of this name is on PATH.
bool HaveProgram(const std::string& name);
// Its path as found on PATH; "" when there is none.
std::string ProgramPath(const std::string& name);

// The reason of a skip for want of `program`; it starts with the marker
// that scripts/skipped-tests looks for.
std::string MissingTool(const std::string& program);

}  // namespace fakes
