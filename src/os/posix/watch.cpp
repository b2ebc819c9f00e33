#include "os/watch.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace talovex::os {
namespace {

constexpr int kWatched = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM;

}  // namespace

int StartWatch() { return ::inotify_init1(IN_CLOEXEC); }

bool WatchFolder(int watch, const std::filesystem::path& folder) {
  return ::inotify_add_watch(watch, folder.c_str(), kWatched) >= 0;
}

void AwaitChange(int watch, int quiet_ms) {
  alignas(inotify_event) char buffer[16 * 1024];
  pollfd polled{watch, POLLIN, 0};
  bool changed = false;
  for (;;) {
    const int ready = ::poll(&polled, 1, changed ? quiet_ms : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;  // quiet again after a change
    if (::read(watch, buffer, sizeof buffer) > 0) changed = true;
  }
}

}  // namespace talovex::os
