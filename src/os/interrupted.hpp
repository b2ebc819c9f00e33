// A call broken off by a signal, made again.
#pragma once

#include <cerrno>

namespace talovex {

// Makes a call again for as long as a signal breaks it off: an open or a
// sync that was interrupted did nothing that must not be done again, and the
// kernel does not restart every call itself (a handler installed without
// SA_RESTART, a file system that is interruptible).
template <typename Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace talovex
