// One run at a time in a DISPLAY folder: a run holds the folder's own lock
// (flock(2) on the folder itself, so nothing is added to the folder) while
// it writes display files, and a second run waits for it a bounded time.
// Under the lock no other run is writing there, so the hidden temporary
// files that a killed run (SIGKILL, a power cut) could not remove are known
// to be dead and are removed.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>

namespace talovex {

class DisplayLock {
 public:
  // How long a run waits for another one that holds the lock: far longer
  // than an interactive build takes, short enough for a nightly job.
  static constexpr std::chrono::seconds kWait{10};

  DisplayLock() = default;
  DisplayLock(const DisplayLock&) = delete;
  DisplayLock& operator=(const DisplayLock&) = delete;
  ~DisplayLock() { Release(); }

  // Takes the lock of `folder`, waiting up to `wait` while another holds
  // it: 0 once held, EWOULDBLOCK when the wait ran out, or the error that
  // kept the folder from being opened or locked at all.
  int Take(const std::filesystem::path& folder, std::chrono::milliseconds wait = kWait);
  void Release() noexcept;
  // `folder` was taken, or cannot be locked at all: either way it is not
  // tried again until the lock is released (a lock taken later in a run
  // that went on without one would find the run's own files on their way).
  bool Settled(const std::filesystem::path& folder) const { return !folder_.empty() && folder == folder_; }
  bool held() const { return fd_ >= 0; }

 private:
  std::filesystem::path folder_;
  int fd_ = -1;
};

// Removes the display files' temporaries (".MAIN10.ANS.x1Y2z3", regular
// files only) from `folder`, for a run that holds its lock; how many went.
// A folder that cannot be listed has none removed.
std::size_t RemoveLeftTemporaries(const std::filesystem::path& folder);

}  // namespace talovex
