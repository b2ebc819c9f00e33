#include <signal.h>
#include <unistd.h>

#include "console/console.hpp"
#include "platform/stream_host.hpp"
#include "shell/entry.hpp"

namespace talovex {

int Main(int argc, const char* const* argv) {
  // A closed pipe is a failed write (EPIPE) and ends through the I/O error
  // stop, not by a signal.
  ::signal(SIGPIPE, SIG_IGN);
  StreamDisplay display(STDOUT_FILENO);
  StreamKeys keys(STDIN_FILENO);
  Console console(display, keys);
  TimeOfDayRandom random;
  Program program{console, random, SplitCommandTail(JoinArguments(argc, argv))};
  const RunResult result = RunTalovex(program);
  if (!result.message.empty()) {
    const std::string line = result.message + "\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  }
  return result.exit_code;
}

}  // namespace talovex
