#include "host/stream_host.hpp"

#include <cerrno>
#include <cstddef>

#include "base/stop.hpp"
#include "base/write_all.hpp"
#include "os/files.hpp"
#include "os/terminal.hpp"

namespace talovex {

void StreamDisplay::Output(std::span<const std::uint8_t> bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  if (buffer_.size() >= kBufferSize) Flush();
}

void StreamDisplay::Flush() {
  // Taken out first, so a stop does not try these bytes again.
  std::vector<std::uint8_t> out;
  out.swap(buffer_);
  WriteAllOrStop(fd_, out.data(), out.size(), name_);
  out.clear();
  buffer_.swap(out);
}

bool IsNullDevice(int fd) { return os::IsNullDevice(fd); }

bool StreamKeys::Fill(int timeout_ms) {
  if (ended_) return false;
  int ready;
  do {
    ready = os::WaitToRead(fd_, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) IoErrorStop("poll", "standard input", errno);
  if (ready == 0) return false;
  std::uint8_t chunk[4096];
  std::ptrdiff_t n;
  do {
    n = os::ReadSome(fd_, chunk, sizeof chunk);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno != EBADF) IoErrorStop("read", "standard input", errno);
  if (n <= 0) {
    // End of the input (or no input at all): no key will ever be waiting.
    ended_ = true;
    return false;
  }
  pending_.insert(pending_.end(), chunk, chunk + n);
  return true;
}

std::optional<std::uint8_t> StreamKeys::Poll() {
  if (pending_.empty() && !Fill(0)) return std::nullopt;
  const std::uint8_t key = pending_.front();
  pending_.pop_front();
  return key;
}

std::optional<std::uint8_t> StreamKeys::Wait() {
  while (pending_.empty()) {
    if (ended_) return std::nullopt;
    Fill(-1);
  }
  const std::uint8_t key = pending_.front();
  pending_.pop_front();
  return key;
}

}  // namespace talovex
