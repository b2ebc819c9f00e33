#include "base/exit_guard.hpp"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace talovex::exit_guard {
namespace {

// PATH_MAX; a longer path is not kept, and its file is then left behind by a
// signal (a normal stop still removes it).
char pending_path[4096];
std::atomic<bool> pending{false};
std::atomic<RestoreFunction> restore_terminal{nullptr};

}  // namespace

void SetPendingFile(const std::filesystem::path& path) {
  pending = false;
  const std::string& text = path.native();
  if (text.size() >= sizeof pending_path) return;
  std::memcpy(pending_path, text.c_str(), text.size() + 1);
  pending = true;
}

void ClearPendingFile() { pending = false; }

void RemovePendingFile() noexcept {
  if (pending.exchange(false)) ::unlink(pending_path);
}

void SetTerminalRestore(RestoreFunction restore) { restore_terminal = restore; }
void ClearTerminalRestore() { restore_terminal = nullptr; }

void RestoreTerminal() noexcept {
  if (RestoreFunction restore = restore_terminal.exchange(nullptr)) restore();
}

}  // namespace talovex::exit_guard
