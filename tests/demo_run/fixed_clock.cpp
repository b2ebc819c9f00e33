// The os layer's clocks for the run that is held to the pins: the time of
// day stands still at 3 ns past midnight, which seeds the generator with 3,
// as tests/pins_test.cpp seeds it. Linked into a copy of talovex in place of
// the system's clocks, it is the copy's one difference from the program.
#include <chrono>
#include <thread>

#include "os/clock.hpp"

namespace talovex::os {

std::chrono::nanoseconds CoarseTime() { return std::chrono::steady_clock::now().time_since_epoch(); }

std::chrono::nanoseconds WallClockTime() { return std::chrono::nanoseconds(3); }

void SleepWhole(std::chrono::nanoseconds wait) { std::this_thread::sleep_for(wait); }

}  // namespace talovex::os
