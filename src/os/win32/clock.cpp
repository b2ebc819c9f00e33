#include "os/clock.hpp"

#include <windows.h>

#include <cstdint>

namespace talovex::os {
namespace {

// From 1601, the start of Windows' file times, to 1970, in their 100 ns.
constexpr std::uint64_t kUnixEpochInFileTime = 116'444'736'000'000'000;

}  // namespace

// The steady clock reads the performance counter, which is cheap on
// Windows: it is the coarse clock too, on the same base by being the same.
std::chrono::nanoseconds CoarseTime() { return std::chrono::steady_clock::now().time_since_epoch(); }

std::chrono::nanoseconds WallClockTime() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return std::chrono::nanoseconds((ticks - kUnixEpochInFileTime) * 100);
}

// Sleep() takes whole milliseconds and may wake early by a tick: waited
// again until the steady clock says the whole of it went by.
void SleepWhole(std::chrono::nanoseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
    ::Sleep(static_cast<DWORD>(left.count()));
  }
}

}  // namespace talovex::os
