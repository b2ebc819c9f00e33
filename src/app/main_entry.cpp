#include <poll.h>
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

// The input can never bring a key: /dev/null, or a pipe whose writer is gone
// with nothing left in it (cron's standard input).
bool NoKeyCanCome(int fd) {
  if (IsNullDevice(fd)) return true;
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0 && (p.revents & POLLIN) == 0;
}

// The wait for Enter after an error screen is there for someone to read the
// screen and press Enter. Where no one can do either, its passes run without
// their delays: it still ends by itself, after the same passes, and ten
// missing sources no longer hold a nightly job for half a minute.
Console::Delay DelayFor(bool screen_unseen) {
  if (!screen_unseen || ::isatty(STDIN_FILENO)) return Console::RealDelay;
  return [] {
    if (!NoKeyCanCome(STDIN_FILENO)) Console::RealDelay();
  };
}

// Each line of the run on standard error, under the program's name: the
// layers below speak without one, as the preview uses them too.
void WriteLine(const std::string& text) {
  const std::string line = "talovex: " + text + "\n";
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

RunResult RunOnRealStreams(int argc, const char* const* argv) {
  // The hosts give the terminal back when they go, however the run ended,
  // and before the run's lines are written below the picture.
  const std::unique_ptr<HostDisplay> display = DisplayFor(STDOUT_FILENO, STDERR_FILENO);
  const std::unique_ptr<HostKeys> keys = MakeKeys();
  const bool screen_unseen = !::isatty(STDOUT_FILENO);
  Console console(*display, *keys, DelayFor(screen_unseen));
  TimeOfDayRandom random;
  Program program{console, random, SplitCommandTail(JoinArguments(argc, argv))};
  program.tell_failures = screen_unseen;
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
