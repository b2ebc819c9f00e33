// The one way the program stops before its end: a ProgramStop thrown from
// wherever the stop happens and turned into the exit code by the entry.
// Destructors run on the way out, so a display file being written is removed
// and the terminal is given back.
#pragma once

#include <cerrno>
#include <stdexcept>
#include <string>
#include <string_view>

namespace talovex {

class ProgramStop : public std::exception {
 public:
  ProgramStop(int exit_code, std::string message) : exit_code_(exit_code), message_(std::move(message)) {}
  int exit_code() const { return exit_code_; }
  // One line for standard error, or empty when the stop is silent.
  const std::string& message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  int exit_code_;
  std::string message_;
};

inline constexpr int kCtrlCExitCode = 255;

// An allocation that fails ends as the I/O error stop with ENOMEM, where the
// stop turns into the exit code. Its line is the program's name, ": " and this
// constant, and is written without allocating, as no memory may be left.
inline constexpr int kOutOfMemoryExitCode = ENOMEM;
inline constexpr std::string_view kOutOfMemoryLine = "out of memory: Cannot allocate memory (error 12)";
static_assert(ENOMEM == 12, "the line names the error's number");
void WriteOutOfMemoryLine(int fd, std::string_view program) noexcept;

// A silent stop: the start-up stops (0) and Ctrl-C (255).
[[noreturn]] void StopProgram(int exit_code);
// A stop that explains itself on standard error.
[[noreturn]] void StopWithMessage(int exit_code, std::string message);
// The I/O error stop: exits with the error number, after a line naming the
// operation, the file and the system's text for the error.
[[noreturn]] void IoErrorStop(std::string_view operation, std::string_view file, int error);
// The same stop where the system's text would mislead: `detail` says what is
// wrong with the file instead ("the file is truncated ...").
[[noreturn]] void IoErrorStop(std::string_view operation, std::string_view file, int error, std::string_view detail);
// The line of the I/O error stop without the error's number, for a failure
// the run goes on after: "cannot open FILE: DETAIL" (the program that
// writes it puts its own name in front), the file's
// control bytes escaped.
std::string IoErrorLine(std::string_view operation, std::string_view file, std::string_view detail);

}  // namespace talovex
