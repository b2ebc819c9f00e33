#include "os/signals.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "os/exit_guard.hpp"

namespace talovex::os {
namespace {

// The signals that end the process with an exit code rather than by the
// signal itself.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Every signal whose default action does not end the process: it stops the
// process, lets it go on or is ignored. SIGKILL cannot be caught.
constexpr int kNotEndingSignals[] = {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGCHLD, SIGURG, SIGWINCH};
// The signals that stop the process and that it can catch.
constexpr int kStoppingSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
// The faults a thread causes itself; the kernel sends them with a positive
// si_code.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};

std::atomic<int> interrupt_code{128 + SIGINT};
// What each fault did before: where a sanitizer reports it.
struct sigaction previous_action[NSIG];
using Hook = void (*)() noexcept;
std::atomic<Hook> stopping_hook{nullptr};
std::atomic<Hook> going_on_hook{nullptr};
std::atomic<Hook> resized_hook{nullptr};

void Call(const std::atomic<Hook>& hook) noexcept {
  if (const Hook each = hook.load()) each();
}

void CleanUp() noexcept {
  exit_guard::RemovePendingFiles();
  exit_guard::RestoreTerminal();
}

template <std::size_t N>
bool Among(const int (&signals)[N], int signal_number) {
  for (const int each : signals)
    if (each == signal_number) return true;
  return false;
}

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal_number, &action, nullptr);
}

void EndBySignal(int signal_number) {
  CleanUp();
  ::_exit(signal_number == SIGINT ? interrupt_code.load() : 128 + signal_number);
}

void EndAfterCleanUp(int signal_number, siginfo_t* info, void*) {
  CleanUp();
  // A real fault returns and faults again, now with the action it had
  // before; a signal sent from outside is raised again with the default one.
  if (Among(kFaults, signal_number) && info != nullptr && info->si_code > 0) {
    ::sigaction(signal_number, &previous_action[signal_number], nullptr);
    return;
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);  // only if the default action let the process live
}

void GoOn(int) {
  const int saved = errno;
  Call(going_on_hook);
  errno = saved;
}

void Resized(int) {
  const int saved = errno;
  Call(resized_hook);
  errno = saved;
}

// SIGTSTP, and SIGTTIN and SIGTTOU whether the kernel sent them for a read or
// a write from the background or someone else did: whichever stops the
// process gives the terminal back first.
void StopBySignal(int signal_number) {
  const int saved = errno;
  Call(stopping_hook);
  Install(signal_number, SIG_DFL);
  sigset_t just_stop;
  sigemptyset(&just_stop);
  sigaddset(&just_stop, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &just_stop, nullptr);
  ::raise(signal_number);  // stopped here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &just_stop, nullptr);
  Install(signal_number, StopBySignal);
  // A process group without a shell is not stopped at all, and goes on here.
  Call(going_on_hook);
  errno = saved;
}

}  // namespace

void EndOnSignals(int interrupt_exit_code, const SignalHooks& hooks) {
  interrupt_code = interrupt_exit_code;
  stopping_hook = hooks.stopping;
  going_on_hook = hooks.going_on;
  resized_hook = hooks.resized;
  // Every signal the system has, the real-time ones included: those between
  // the classic ones and SIGRTMIN are the C library's own, and sigaction
  // refuses them.
  for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
    if (Among(kNotEndingSignals, signal_number)) continue;
    if (Among(kEndingSignals, signal_number)) {
      Install(signal_number, EndBySignal);
      continue;
    }
    struct sigaction action {};
    action.sa_sigaction = EndAfterCleanUp;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    struct sigaction before {};
    // Installed twice (the pager after the start), the first one stays.
    if (::sigaction(signal_number, &action, &before) != 0) continue;
    if (before.sa_sigaction != EndAfterCleanUp) previous_action[signal_number] = before;
  }
  for (const int stop : kStoppingSignals) Install(stop, StopBySignal);
  Install(SIGCONT, GoOn);
  Install(SIGWINCH, Resized);
}

static_assert(sizeof(sigset_t) <= 128 && alignof(sigset_t) <= 8, "the signal mask fits SignalsHeldBack");

SignalsHeldBack::SignalsHeldBack() {
  sigset_t all;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, reinterpret_cast<sigset_t*>(before_));
}

SignalsHeldBack::~SignalsHeldBack() { ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(before_), nullptr); }

void IgnoreClosedPipes() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace talovex::os
