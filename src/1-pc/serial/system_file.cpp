// SPDX-License-Identifier: MIT
// The system's small files of system_file.h.
#include "serial/system_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace serial {

std::string ReadSystemFile(const std::string& path, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  // In pieces on the stack, so the text takes only the heap it needs: a
  // waiting door keeps no page it touched for a limit never reached.
  std::string text;
  char piece[512];
  while (text.size() < limit) {
    std::size_t want = std::min(sizeof piece, limit - text.size());
    ssize_t got = ::read(fd, piece, want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(piece, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

}  // namespace serial
