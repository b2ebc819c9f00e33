// How the process ends when something outside ends it. A signal handler can
// reach only the exit guard's globals: the display file being written is
// removed, the terminal is given back, and the process exits at once.
#pragma once

namespace talovex {

// SIGINT, SIGTERM and SIGHUP end the process: SIGINT with
// `interrupt_exit_code`, the others with 128 + the signal.
void EndOnSignals(int interrupt_exit_code);

// talovex's own handling: the above with Ctrl-C's exit code; a closed pipe is
// a failed write (EPIPE), which ends through the I/O error stop, not by a
// signal; and a fault that escapes everything still gives the terminal back.
void InstallSignalHandlers();

}  // namespace talovex
