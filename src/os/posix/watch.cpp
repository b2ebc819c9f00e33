#include "os/watch.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace talovex::os {
namespace {

constexpr int kWatched = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM;

}  // namespace

struct FolderWatch::Watched {
  explicit Watched(int descriptor) : fd(descriptor) {}
  ~Watched() { ::close(fd); }
  Watched(const Watched&) = delete;
  Watched& operator=(const Watched&) = delete;
  const int fd;
};

FolderWatch::FolderWatch() {
  if (const int fd = ::inotify_init1(IN_CLOEXEC); fd >= 0) watched_ = std::make_shared<Watched>(fd);
}

bool FolderWatch::Add(const std::filesystem::path& folder) const {
  return ::inotify_add_watch(watched_->fd, folder.c_str(), kWatched) >= 0;
}

void FolderWatch::AwaitChange(int quiet_ms) const {
  alignas(inotify_event) char buffer[16 * 1024];
  pollfd polled{watched_->fd, POLLIN, 0};
  bool changed = false;
  for (;;) {
    const int ready = ::poll(&polled, 1, changed ? quiet_ms : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;  // quiet again after a change
    if (::read(watched_->fd, buffer, sizeof buffer) > 0) changed = true;
  }
}

}  // namespace talovex::os
