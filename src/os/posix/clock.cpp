#include "os/clock.hpp"

#include <time.h>

namespace talovex::os {
namespace {

std::chrono::nanoseconds Read(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

std::chrono::nanoseconds CoarseTime() { return Read(CLOCK_MONOTONIC_COARSE); }

std::chrono::nanoseconds WallClockTime() { return Read(CLOCK_REALTIME); }

void SleepWhole(std::chrono::nanoseconds wait) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
  timespec left{static_cast<time_t>(seconds.count()), static_cast<long>((wait - seconds).count())};
  while (::nanosleep(&left, &left) != 0) {
  }
}

}  // namespace talovex::os
