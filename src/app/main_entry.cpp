#include <cstddef>
#include <memory>
#include <new>

#include "app/entry.hpp"
#include "base/stop.hpp"
#include "console/console.hpp"
#include "host/signals.hpp"
#include "host/stream_host.hpp"
#include "host/terminal_host.hpp"
#include "os/files.hpp"
#include "os/process.hpp"
#include "os/terminal.hpp"
#include "run/drives.hpp"

namespace talovex {

// A terminal shows the screen cell by cell; /dev/null needs no console
// stream made for it; anything else gets the console byte stream as it is.
std::unique_ptr<HostDisplay> DisplayFor(int fd, int warning_fd) {
  if (os::IsTerminal(fd)) return std::make_unique<TerminalDisplay>(fd, warning_fd);
  if (IsNullDevice(fd)) return std::make_unique<NullDisplay>();
  return std::make_unique<StreamDisplay>(fd);
}

namespace {

std::unique_ptr<HostKeys> MakeKeys() {
  if (os::IsTerminal(os::kStandardInput)) return std::make_unique<TerminalKeys>(os::kStandardInput);
  return std::make_unique<StreamKeys>(os::kStandardInput);
}

// The input can never bring a key: /dev/null, or a pipe whose writer is gone
// with nothing left in it (cron's standard input).
bool NoKeyCanCome(int fd) {
  if (IsNullDevice(fd)) return true;
  return os::InputHasEnded(fd);
}

// The wait for Enter after an error screen is there for someone to read the
// screen and press Enter. Where no one can do either, its passes run without
// their delays: it still ends by itself, after the same passes, and ten
// missing sources no longer hold a nightly job for half a minute.
Console::Delay DelayFor(bool screen_unseen) {
  if (!screen_unseen || os::IsTerminal(os::kStandardInput)) return Console::RealDelay;
  return [] {
    if (!NoKeyCanCome(os::kStandardInput)) Console::RealDelay();
  };
}

// Each line of the run on standard error, under the program's name: the
// layers below speak without one, as the preview uses them too.
void WriteLine(const std::string& text) {
  const std::string line = "talovex: " + text + "\n";
  [[maybe_unused]] const std::ptrdiff_t ignored = os::WriteSome(os::kStandardError, line.data(), line.size());
}

RunResult RunOnRealStreams(int argc, const char* const* argv) {
  // The hosts give the terminal back when they go, however the run ended,
  // and before the run's lines are written below the picture.
  const std::unique_ptr<HostDisplay> display = DisplayFor(os::kStandardOutput, os::kStandardError);
  const std::unique_ptr<HostKeys> keys = MakeKeys();
  const bool screen_unseen = !os::IsTerminal(os::kStandardOutput);
  Console console(*display, *keys, DelayFor(screen_unseen));
  TimeOfDayRandom random;
  Program program{console, random, SplitCommandTail(JoinArguments(argc, argv))};
  program.tell_failures = screen_unseen;
  program.environment = DriveVariables(os::EnvironmentEntries());
  return RunTalovex(program);
}

}  // namespace

int Main(int argc, const char* const* argv) {
  // Before a byte is read or written: every stream carries bytes as they are.
  os::TakeStandardStreamsAsBytes();
  InstallSignalHandlers();
  try {
    const RunResult result = RunOnRealStreams(argc, argv);
    for (const std::string& notice : result.notices) WriteLine(notice);
    if (!result.message.empty()) WriteLine(result.message);
    return result.exit_code;
  } catch (const std::bad_alloc&) {
    // Outside the run itself: setting up the hosts, or writing the lines.
    WriteOutOfMemoryLine(os::kStandardError, "talovex");
    return kOutOfMemoryExitCode;
  }
}

}  // namespace talovex
