// Writing a whole buffer to a file descriptor, or the I/O error stop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "os/interrupted.hpp"

namespace talovex {

// Writes every byte, going on after short writes and interruptions; a
// failure is the I/O error stop naming `name`.
void WriteAllOrStop(int fd, const void* bytes, std::size_t size, std::string_view name);

// Small pieces gathered into writes of up to 64 KiB; a piece that large goes
// out as it is. A failure is the I/O error stop naming the file.
class BufferedWriter {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  // Writes go to `fd` from now on, after the bytes of before are dropped.
  void Start(int fd, std::string name);
  void Write(std::string_view bytes);
  void Flush();
  void Clear() { buffer_.clear(); }

 private:
  int fd_ = -1;
  std::string name_;
  std::string buffer_;
};

}  // namespace talovex
