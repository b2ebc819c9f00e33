#include "dos/display_lock.hpp"

#include <cerrno>
#include <string_view>

#include "base/temporary_file.hpp"
#include "dos/dos_path.hpp"
#include "os/files.hpp"

namespace talovex {
namespace {

bool EndsWithIgnoringCase(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() && SameNameIgnoringCase(name.substr(name.size() - ending.size()), ending);
}

// A temporary of a display file: its final name is an .ANS file's, or was
// too long to be lent whole.
bool IsDisplayTemporary(std::string_view name) {
  const std::string_view final_name = FinalNameOfTemporary(name);
  if (final_name.empty()) return false;
  return EndsWithIgnoringCase(final_name, ".ANS") || name.size() == TemporaryFile::kLongestName;
}

}  // namespace

int DisplayLock::Take(const std::filesystem::path& folder, std::chrono::milliseconds wait) {
  Release();
  int held = -1;
  const int error = os::LockFolder(folder, wait, held);
  // A lock another run holds names no folder of this run's.
  if (error != os::kLockHeldElsewhere) folder_ = folder;
  if (error == 0) fd_ = held;
  return error;
}

void DisplayLock::Release() noexcept {
  // Closing the only descriptor of the folder gives the lock back.
  if (fd_ >= 0) os::Close(fd_);
  fd_ = -1;
  folder_.clear();
}

std::size_t RemoveLeftTemporaries(const std::filesystem::path& folder) {
  std::size_t removed = 0;
  os::ForEachName(folder, [&](std::string_view name) {
    if (!IsDisplayTemporary(name)) return true;
    const std::filesystem::path path = folder / name;
    if (os::KindOf(path, os::Links::kNotFollowed) != os::FileKind::kRegular) return true;
    if (os::RemoveFile(path)) ++removed;
    return true;
  });
  return removed;
}

}  // namespace talovex
