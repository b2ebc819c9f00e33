#include "base/write_all.hpp"

#include <cerrno>
#include <cstddef>
#include <utility>

#include "base/stop.hpp"
#include "os/files.hpp"

namespace talovex {

void WriteAllOrStop(int fd, const void* bytes, std::size_t size, std::string_view name) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const std::ptrdiff_t n = os::WriteSome(fd, next, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) IoErrorStop("write", name, n < 0 ? errno : EIO);
    next += n;
    size -= static_cast<std::size_t>(n);
  }
}

void BufferedWriter::Start(int fd, std::string name) {
  fd_ = fd;
  name_ = std::move(name);
  buffer_.clear();
  buffer_.reserve(kBufferSize);
}

void BufferedWriter::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (bytes.size() >= kBufferSize) {
    WriteAllOrStop(fd_, bytes.data(), bytes.size(), name_);
  } else {
    buffer_.append(bytes);
  }
}

void BufferedWriter::Flush() {
  WriteAllOrStop(fd_, buffer_.data(), buffer_.size(), name_);
  buffer_.clear();
}

}  // namespace talovex
