#include "os/process.hpp"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace talovex::os {

static_assert(kStandardInput == STDIN_FILENO && kStandardOutput == STDOUT_FILENO && kStandardError == STDERR_FILENO);

const char* const* EnvironmentEntries() { return environ; }

int AvailableCores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace talovex::os
