#include "host/terminal_guard.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/exit_guard.hpp"
#include "host/terminal_renderer.hpp"

namespace talovex::terminal_guard {
namespace {

std::atomic<int> display_fd{-1};
std::atomic<bool> display_touched{false};
std::atomic<int> display_exit_row{0};
std::atomic<int> display_exit_column{0};
std::atomic<int> display_rows{kRows};

std::atomic<int> keys_fd{-1};
termios keys_saved{};  // written before keys_fd is set, read after it is taken

void WriteAll(int fd, const char* bytes, std::size_t length) noexcept {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nothing more can be done on the way out
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

}  // namespace

void WatchDisplay(int fd) {
  display_touched = false;
  display_fd = fd;
  exit_guard::SetTerminalRestore(RestoreAll);
}

void SetDisplayExit(int exit_row, int exit_column, int terminal_rows) {
  display_exit_row = exit_row;
  display_exit_column = exit_column;
  display_rows = terminal_rows;
  display_touched = true;
}

void RestoreDisplay() noexcept {
  const int fd = display_fd.exchange(-1);
  if (fd < 0 || !display_touched) return;
  char bytes[kRestoreSequenceMax];
  WriteAll(fd, bytes, RestoreSequence(bytes, display_exit_row, display_exit_column, display_rows));
}

void WatchKeys(int fd, const termios& saved) {
  keys_saved = saved;
  keys_fd = fd;
  exit_guard::SetTerminalRestore(RestoreAll);
}

void RestoreKeys() noexcept {
  const int fd = keys_fd.exchange(-1);
  if (fd < 0) return;
  ::tcflush(fd, TCIFLUSH);
  ::tcsetattr(fd, TCSANOW, &keys_saved);
}

void RestoreAll() noexcept {
  RestoreDisplay();
  RestoreKeys();
}

}  // namespace talovex::terminal_guard
