// The system's small files of system_file.h.
#include "serial/system_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace serial {

std::string ReadSystemFile(const std::string& path, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text(limit, '\0');
  std::size_t length = 0;
  while (length < limit) {
    ssize_t got = ::read(fd, text.data() + length, limit - length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += static_cast<std::size_t>(got);
  }
  ::close(fd);
  text.resize(length);
  return text;
}

}  // namespace serial
