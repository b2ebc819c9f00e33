#include <signal.h>
#include <unistd.h>

#include <exception>
#include <memory>

#include "console/console.hpp"
#include "platform/exit_guard.hpp"
#include "platform/stop.hpp"
#include "platform/stream_host.hpp"
#include "platform/terminal_host.hpp"
#include "shell/entry.hpp"

namespace talovex {
namespace {

// SIGINT, SIGTERM or SIGHUP from outside: nothing half-done stays behind.
void EndBySignal(int signal_number) {
  exit_guard::RemovePendingFile();
  exit_guard::RestoreTerminal();
  ::_exit(signal_number == SIGINT ? kCtrlCExitCode : 128 + signal_number);
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = EndBySignal;
  sigfillset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
  // A closed pipe is a failed write (EPIPE) and ends through the I/O error
  // stop, not by a signal.
  ::signal(SIGPIPE, SIG_IGN);
  // A fault that escapes everything still gives the terminal back.
  std::set_terminate([] {
    exit_guard::RemovePendingFile();
    exit_guard::RestoreTerminal();
    std::abort();
  });
}

// A terminal shows the screen cell by cell; anything else gets the console
// byte stream as it is.
std::unique_ptr<HostDisplay> MakeDisplay() {
  if (::isatty(STDOUT_FILENO)) return std::make_unique<TerminalDisplay>(STDOUT_FILENO, STDERR_FILENO);
  return std::make_unique<StreamDisplay>(STDOUT_FILENO);
}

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
    const std::unique_ptr<HostDisplay> display = MakeDisplay();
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
