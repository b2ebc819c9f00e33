// The clocks and the waits.
#pragma once

#include <chrono>

namespace talovex::os {

// The monotonic clock read cheaply, on the steady clock's base, with a grain
// of a few milliseconds.
std::chrono::nanoseconds CoarseTime();
// The time of day as the system keeps it: since the epoch, in UTC.
std::chrono::nanoseconds WallClockTime();
// Waits the whole of `wait`, a signal's interruptions included.
void SleepWhole(std::chrono::nanoseconds wait);

}  // namespace talovex::os
