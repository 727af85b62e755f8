// SPDX-License-Identifier: MIT
// A pipe or a socket as the caller's line: standard input and output of a
// BBS that runs its doors on stdio, a socket it left open, or the TCP
// connection the door opened. It has no carrier signal of its own: the
// carrier is there until the caller's side ends (end of file, HUP, EPIPE).
#include <sys/socket.h>

#include "serial/line.h"

namespace serial {
namespace {

class StreamLine : public Line {
 public:
  StreamLine(int inputFd, int outputFd, bool owned)
      : Line(inputFd, outputFd, owned) {}

  void SetDtr(int flag) override {
    if (flag != 0 || HungUp()) return;
    // Dropping DTR ends the call: a socket is shut down both ways, so the
    // BBS sees the end at once; a pipe cannot be ended from one side while
    // others hold it, so the door only stops using it.
    if (IsSocket()) ::shutdown(OutputFd(), SHUT_RDWR);
    MarkHungUp();
  }
};

}  // namespace

std::unique_ptr<Line> MakeStreamLine(int inputFd, int outputFd, bool owned) {
  return std::make_unique<StreamLine>(inputFd, outputFd, owned);
}

}  // namespace serial
