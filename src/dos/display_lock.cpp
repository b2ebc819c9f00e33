#include "dos/display_lock.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "base/temporary_file.hpp"
#include "base/write_all.hpp"
#include "dos/dos_path.hpp"

namespace talovex {
namespace {

// How often a waiting run tries the lock again.
constexpr long kRetryNanoseconds = 50'000'000;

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
  const int fd =
      RetryInterrupted([&folder] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) {
    const int error = errno;
    folder_ = folder;
    return error;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (RetryInterrupted([fd] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) break;
    const int error = errno;
    if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      if (error != EWOULDBLOCK) folder_ = folder;
      return error;
    }
    const timespec step{0, kRetryNanoseconds};
    ::nanosleep(&step, nullptr);
  }
  fd_ = fd;
  folder_ = folder;
  return 0;
}

void DisplayLock::Release() noexcept {
  // Closing the only descriptor of the folder gives the lock back.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  folder_.clear();
}

std::size_t RemoveLeftTemporaries(const std::filesystem::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsDisplayTemporary(entry->d_name)) continue;
    const std::filesystem::path path = folder / entry->d_name;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace talovex
