#include <unistd.h>

#include <memory>
#include <new>

#include "app/entry.hpp"
#include "base/stop.hpp"
#include "console/console.hpp"
#include "host/signals.hpp"
#include "host/stream_host.hpp"
#include "host/terminal_host.hpp"
#include "run/drives.hpp"

namespace talovex {

// A terminal shows the screen cell by cell; /dev/null needs no console
// stream made for it; anything else gets the console byte stream as it is.
std::unique_ptr<HostDisplay> DisplayFor(int fd, int warning_fd) {
  if (::isatty(fd)) return std::make_unique<TerminalDisplay>(fd, warning_fd);
  if (IsNullDevice(fd)) return std::make_unique<NullDisplay>();
  return std::make_unique<StreamDisplay>(fd);
}

namespace {

std::unique_ptr<HostKeys> MakeKeys() {
  if (::isatty(STDIN_FILENO)) return std::make_unique<TerminalKeys>(STDIN_FILENO);
  return std::make_unique<StreamKeys>(STDIN_FILENO);
}

// The environment's drive settings, all the run reads of it.
std::vector<std::string> DriveVariables(char* const* entries) {
  std::vector<std::string> found;
  for (; entries != nullptr && *entries != nullptr; ++entries) {
    if (std::string_view(*entries).starts_with(kDriveVariablePrefix)) found.emplace_back(*entries);
  }
  return found;
}

void WriteLine(const std::string& text) {
  const std::string line = text + "\n";
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

RunResult RunOnRealStreams(int argc, const char* const* argv) {
  // The hosts give the terminal back when they go, however the run ended,
  // and before the run's lines are written below the picture.
  const std::unique_ptr<HostDisplay> display = DisplayFor(STDOUT_FILENO, STDERR_FILENO);
  const std::unique_ptr<HostKeys> keys = MakeKeys();
  Console console(*display, *keys);
  TimeOfDayRandom random;
  Program program{console, random, SplitCommandTail(JoinArguments(argc, argv))};
  program.tell_failures = !::isatty(STDOUT_FILENO);
  program.environment = DriveVariables(environ);
  return RunTalovex(program);
}

}  // namespace

int Main(int argc, const char* const* argv) {
  InstallSignalHandlers();
  try {
    const RunResult result = RunOnRealStreams(argc, argv);
    for (const std::string& notice : result.notices) WriteLine(notice);
    if (!result.message.empty()) WriteLine(result.message);
    return result.exit_code;
  } catch (const std::bad_alloc&) {
    // Outside the run itself: setting up the hosts, or writing the lines.
    WriteOutOfMemoryLine(STDERR_FILENO, "talovex");
    return kOutOfMemoryExitCode;
  }
}

}  // namespace talovex
