#include "host/terminal_guard.hpp"

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "host/terminal_renderer.hpp"
#include "os/exit_guard.hpp"
#include "os/files.hpp"

namespace talovex::terminal_guard {
namespace {

std::atomic<int> display_fd{-1};
std::atomic<bool> display_touched{false};
std::atomic<int> display_exit_row{0};
std::atomic<int> display_exit_column{0};
std::atomic<int> display_rows{kRows};
std::atomic<bool> alternate_shown{false};

// Written before display_modes_saved is set, read after it is taken.
os::TerminalModes display_saved{};
std::atomic<bool> display_modes_saved{false};

std::atomic<int> keys_fd{-1};
// Written before keys_fd is set, read after it is taken.
os::TerminalModes keys_saved{};
os::TerminalModes keys_raw{};

std::atomic<bool> repaint_asked{false};
std::atomic<RepaintFunction> repaint_function{nullptr};
std::atomic<void*> repaint_display{nullptr};

void WriteAll(int fd, const char* bytes, std::size_t length) noexcept {
  while (length > 0) {
    const std::ptrdiff_t n = os::WriteSome(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nothing more can be done on the way out
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

void GiveScreenBack(int fd) noexcept {
  if (fd < 0) return;
  const bool leave_alternate = alternate_shown.exchange(false);
  if (!display_touched && !leave_alternate) return;
  char bytes[kRestoreSequenceMax];
  WriteAll(fd, bytes,
           RestoreSequence(bytes, {.exit_row = display_exit_row,
                                   .exit_column = display_exit_column,
                                   .terminal_rows = display_rows,
                                   .leave_alternate_screen = leave_alternate}));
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

void ShowingAlternateScreen() noexcept { alternate_shown = true; }
bool AlternateScreenShown() noexcept { return alternate_shown; }

void WatchDisplayModes(const os::TerminalModes& saved) {
  display_saved = saved;
  display_modes_saved = true;
}

void RestoreDisplay() noexcept {
  const int fd = display_fd.exchange(-1);
  GiveScreenBack(fd);
  if (display_modes_saved.exchange(false) && fd >= 0)
    os::SetTerminalModes(fd, display_saved, os::ModesTakeEffect::kAfterOutput);
}

void WatchKeys(int fd, const os::TerminalModes& saved, const os::TerminalModes& raw) {
  keys_saved = saved;
  keys_raw = raw;
  keys_fd = fd;
  exit_guard::SetTerminalRestore(RestoreAll);
}

void RestoreKeys() noexcept {
  const int fd = keys_fd.exchange(-1);
  if (fd < 0) return;
  os::DropUnreadKeys(fd);
  os::SetTerminalModes(fd, keys_saved, os::ModesTakeEffect::kNow);
}

void RestoreAll() noexcept {
  RestoreDisplay();
  RestoreKeys();
}

void Suspend() noexcept {
  GiveScreenBack(display_fd);
  // The keys typed ahead stay: they are the program's when it goes on.
  if (const int fd = keys_fd; fd >= 0) os::SetTerminalModes(fd, keys_saved, os::ModesTakeEffect::kAfterOutput);
}

void Resume() noexcept {
  const int keys = keys_fd;
  const int display = display_fd;
  if (!os::InForeground(keys >= 0 ? keys : display)) return;
  if (keys >= 0) os::SetTerminalModes(keys, keys_raw, os::ModesTakeEffect::kNow);
  if (display >= 0) repaint_asked = true;
}

void Resized() noexcept {
  if (display_fd >= 0) repaint_asked = true;
}

void SetRepaint(RepaintFunction repaint, void* display) {
  repaint_display = display;
  repaint_function = repaint;
}

void ClearRepaint(void* display) {
  void* expected = display;
  if (repaint_display.compare_exchange_strong(expected, nullptr)) repaint_function = nullptr;
}

bool TakeRepaint() noexcept { return repaint_asked.exchange(false); }

void RepaintIfResumed() {
  const RepaintFunction repaint = repaint_function;
  void* display = repaint_display;
  if (repaint == nullptr || display == nullptr || !repaint_asked) return;
  repaint(display);
}

}  // namespace talovex::terminal_guard
