// The process as the system started it: its standard streams and its
// environment.
#pragma once

namespace talovex::os {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// The environment, as NAME=VALUE strings up to a null pointer.
const char* const* EnvironmentEntries();

// The processor cores this process may run on (at least 1).
int AvailableCores();

}  // namespace talovex::os
