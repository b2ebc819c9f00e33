// How the process ends, stops and goes on when something outside tells it
// to. A signal handler can reach only the exit guard's globals and the
// terminal guard's: on the way out the temporary files being written are
// removed and the terminal is given back, whatever the signal.
#pragma once

namespace talovex {

// The handlers both programs share, installed once at the start (the os
// layer's, with the terminal guard's stop, go-on and resize):
// - SIGINT, SIGTERM and SIGHUP end the process at once: SIGINT with
//   `interrupt_exit_code`, the others with 128 + the signal.
// - Every other signal whose default action ends the process, from SIGQUIT
//   to SIGRTMAX (SIGPWR, SIGPIPE, the real-time ones, the faults SIGSEGV,
//   SIGBUS, SIGFPE, SIGILL, SIGSYS and SIGTRAP ...), cleans up the same way
//   and then takes its own action: the default one, unblocked, so the process
//   ends by the signal (with a core where the system writes one), or for a
//   real fault the handler there was before (a sanitizer's report).
// - SIGTSTP, SIGTTIN and SIGTTOU give the terminal back and stop; SIGCONT,
//   once the process is in the terminal's foreground again, puts the
//   terminal into raw mode again and has the screen repainted.
// - SIGWINCH has the screen repainted for the terminal's new size.
void EndOnSignals(int interrupt_exit_code);

// talovex's own handling: the above with Ctrl-C's exit code; a closed pipe is
// a failed write (EPIPE), which ends through the I/O error stop, not by a
// signal; and a fault that escapes everything still cleans up.
void InstallSignalHandlers();

}  // namespace talovex
