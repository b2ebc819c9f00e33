#include "os/process.hpp"

#include <unistd.h>

namespace talovex::os {

static_assert(kStandardInput == STDIN_FILENO && kStandardOutput == STDOUT_FILENO && kStandardError == STDERR_FILENO);

const char* const* EnvironmentEntries() { return environ; }

}  // namespace talovex::os
