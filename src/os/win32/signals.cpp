#include "os/signals.hpp"

#include <windows.h>

#include <atomic>

#include "os/exit_guard.hpp"
#include "os/win32/console_events.hpp"

namespace talovex::os {
namespace {

// The exit codes of the console's events that end the process, as on POSIX:
// closing the console window is a hang-up, a logoff or a shutdown a
// termination.
constexpr int kHangUpExitCode = 128 + 1;
constexpr int kTerminationExitCode = 128 + 15;

std::atomic<int> interrupt_code{128 + 2};
using Hook = void (*)() noexcept;
std::atomic<Hook> resized_hook{nullptr};
std::atomic<bool> installed{false};

// How long the end waits for the clean-up: the terminal's restore writes to
// the console, where a write of another thread can hold it (the C runtime
// locks each descriptor while it writes, and a console whose output is
// paused, a selection being made in it, holds the writer).
constexpr DWORD kCleanUpMs = 3000;

void CleanUp() noexcept {
  exit_guard::RemovePendingFiles();
  exit_guard::RestoreTerminal();
}

DWORD WINAPI CleanUpThread(void*) {
  CleanUp();
  return 0;
}

// The files are removed first, so a restore that never gets the console
// costs only the console's modes.
void CleanUpWithin(DWORD milliseconds) noexcept {
  const HANDLE thread = ::CreateThread(nullptr, 0, CleanUpThread, nullptr, 0, nullptr);
  if (thread == nullptr) {
    CleanUp();
    return;
  }
  ::WaitForSingleObject(thread, milliseconds);
  ::CloseHandle(thread);
}

// Ends the process at once, as _exit does: no destructors and no DLL's
// detach run, so nothing another thread held half-done can hang the end.
[[noreturn]] void EndNow(int exit_code) noexcept {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(exit_code));
  ::ExitProcess(static_cast<UINT>(exit_code));  // never reached
}

// The console calls this on a thread of its own. The exit guard's registry
// is changed under a lock that RemovePendingFiles waits on, so the files it
// removes are exactly the ones that exist.
BOOL WINAPI EndOnConsoleEvent(DWORD event) {
  int exit_code;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: exit_code = interrupt_code.load(); break;
    case CTRL_CLOSE_EVENT: exit_code = kHangUpExitCode; break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: exit_code = kTerminationExitCode; break;
    default: return FALSE;  // an event of a later Windows: its own default
  }
  CleanUpWithin(kCleanUpMs);
  EndNow(exit_code);
}

// A fault nobody handled: the files and the terminal are given back, then
// Windows ends the process by the fault as it would have (its report, its
// exit code: the exception's).
LONG WINAPI CleanUpOnFault(EXCEPTION_POINTERS*) {
  CleanUp();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

namespace console_events {

void WindowResized() noexcept {
  if (const Hook hook = resized_hook.load()) hook();
}

}  // namespace console_events

// Windows stops no process from the console (no SIGTSTP, no SIGCONT): only
// the new size has a hook to call.
void EndOnSignals(int interrupt_exit_code, const SignalHooks& hooks) {
  interrupt_code = interrupt_exit_code;
  resized_hook = hooks.resized;
  // Installed twice (the pager after the start), the handler is there once.
  if (installed.exchange(true)) return;
  // A process started in a new process group has Ctrl-C ignored, as a
  // POSIX process started in the background has SIGINT: both end on it.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::SetConsoleCtrlHandler(EndOnConsoleEvent, TRUE);
  ::SetUnhandledExceptionFilter(CleanUpOnFault);
}

// A write to a pipe whose reader is gone fails there (the C runtime's EPIPE
// or EINVAL); Windows has no signal for it to ignore.
void IgnoreClosedPipes() {}

// Nothing to hold back: the console's events reach the process on a thread
// of the console's own, not on one of the program's threads, and the exit
// guard keeps its registry consistent under a lock that thread waits on, so
// no thread needs a mask to keep a handler off.
SignalsHeldBack::SignalsHeldBack() : before_{} {}

SignalsHeldBack::~SignalsHeldBack() = default;

}  // namespace talovex::os
