#include <unistd.h>

#include <memory>

#include "app/entry.hpp"
#include "console/console.hpp"
#include "host/signals.hpp"
#include "host/stream_host.hpp"
#include "host/terminal_host.hpp"

namespace talovex {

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

}  // namespace

int Main(int argc, const char* const* argv) {
  InstallSignalHandlers();
  RunResult result;
  {
    // The hosts give the terminal back when they go, however the run ended,
    // and before the stop's message is written below the picture.
    const std::unique_ptr<HostDisplay> display = DisplayFor(STDOUT_FILENO, STDERR_FILENO);
    const std::unique_ptr<HostKeys> keys = MakeKeys();
    Console console(*display, *keys);
    TimeOfDayRandom random;
    Program program{console, random, SplitCommandTail(JoinArguments(argc, argv))};
    result = RunTalovex(program);
  }
  if (!result.message.empty()) {
    const std::string line = result.message + "\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  }
  return result.exit_code;
}

}  // namespace talovex
