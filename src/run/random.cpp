#include "run/random.hpp"

#include <chrono>

#include "os/clock.hpp"

namespace talovex {

void TimeOfDayRandom::SeedFromTimeOfDay() {
  // The clock's nanoseconds, so two runs in the same second differ too.
  const std::chrono::nanoseconds now = os::WallClockTime();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
  const auto seconds_of_day = static_cast<std::uint64_t>(seconds.count() % 86400);
  engine_.seed(seconds_of_day * 1'000'000'000ULL + static_cast<std::uint64_t>((now - seconds).count()));
}

int TimeOfDayRandom::Draw(int n) {
  std::uniform_int_distribution<int> pick(0, n - 1);
  return pick(engine_);
}

}  // namespace talovex
