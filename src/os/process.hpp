// The process as the system started it: its standard streams and its
// environment.
#pragma once

#include <filesystem>

namespace talovex::os {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Takes the standard streams as bytes, each as it comes: Windows' C runtime
// starts them in text mode, which would read a CR LF as LF and end a stream
// at a Ctrl-Z, and write each LF as CR LF. Each program calls it first.
void TakeStandardStreamsAsBytes();

// The environment, as NAME=VALUE strings up to a null pointer.
const char* const* EnvironmentEntries();

// What a program run to its end ends with when it could not be started.
inline constexpr int kNotStarted = 127;
// Runs `program` with the one `argument` in `folder`, its standard input
// and output the null device, its standard error this process's, and waits
// for its end; it is ended when this process ends. Its exit code (128 + the
// signal that ended it; kNotStarted when it could not be started there), or
// -1 with errno set when no process could be made for it.
int RunToEnd(const std::filesystem::path& program, const char* argument, const std::filesystem::path& folder);

// The processor cores this process may run on (at least 1).
int AvailableCores();

}  // namespace talovex::os
