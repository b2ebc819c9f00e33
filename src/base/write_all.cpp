#include "base/write_all.hpp"

#include <unistd.h>

#include <cerrno>

#include "base/stop.hpp"

namespace talovex {

void WriteAllOrStop(int fd, const void* bytes, std::size_t size, std::string_view name) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t n = ::write(fd, next, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) IoErrorStop("write", name, n < 0 ? errno : EIO);
    next += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace talovex
