#include "run/random.hpp"

#include <time.h>

namespace talovex {

void TimeOfDayRandom::SeedFromTimeOfDay() {
  // The clock's nanoseconds, so two runs in the same second differ too.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const auto seconds_of_day = static_cast<std::uint64_t>(now.tv_sec % 86400);
  engine_.seed(seconds_of_day * 1'000'000'000ULL + static_cast<std::uint64_t>(now.tv_nsec));
}

int TimeOfDayRandom::Draw(int n) {
  std::uniform_int_distribution<int> pick(0, n - 1);
  return pick(engine_);
}

}  // namespace talovex
