#include "host/signals.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>

#include "base/exit_guard.hpp"
#include "base/stop.hpp"

namespace talovex {
namespace {

std::atomic<int> interrupt_code{128 + SIGINT};

void EndBySignal(int signal_number) {
  exit_guard::RemovePendingFile();
  exit_guard::RestoreTerminal();
  ::_exit(signal_number == SIGINT ? interrupt_code.load() : 128 + signal_number);
}

}  // namespace

void EndOnSignals(int interrupt_exit_code) {
  interrupt_code = interrupt_exit_code;
  struct sigaction action {};
  action.sa_handler = EndBySignal;
  sigfillset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

void InstallSignalHandlers() {
  EndOnSignals(kCtrlCExitCode);
  ::signal(SIGPIPE, SIG_IGN);
  std::set_terminate([] {
    exit_guard::RemovePendingFile();
    exit_guard::RestoreTerminal();
    std::abort();
  });
}

}  // namespace talovex
