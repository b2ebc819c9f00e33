#include "host/signals.hpp"

#include <cstdlib>
#include <exception>

#include "base/stop.hpp"
#include "host/terminal_guard.hpp"
#include "os/exit_guard.hpp"
#include "os/signals.hpp"

namespace talovex {

void EndOnSignals(int interrupt_exit_code) {
  os::EndOnSignals(
      interrupt_exit_code,
      {.stopping = terminal_guard::Suspend, .going_on = terminal_guard::Resume, .resized = terminal_guard::Resized});
}

void InstallSignalHandlers() {
  EndOnSignals(kCtrlCExitCode);
  os::IgnoreClosedPipes();
  std::set_terminate([] {
    exit_guard::RemovePendingFiles();
    exit_guard::RestoreTerminal();
    std::abort();
  });
}

}  // namespace talovex
