// The signals, as the program needs them.
#pragma once

namespace talovex::os {

// What the layers above do when a signal stops the process, lets it go on,
// or tells of the terminal's new size; each safe inside a signal handler.
struct SignalHooks {
  void (*stopping)() noexcept = nullptr;
  void (*going_on)() noexcept = nullptr;
  void (*resized)() noexcept = nullptr;
};

// The handlers both programs share, installed once at the start:
// - an interruption (Ctrl-C), a termination and a hang-up end the process
//   at once: the interruption with `interrupt_exit_code`, the others with
//   128 + the signal;
// - every other signal whose default action ends the process, the faults
//   included, cleans up the same way (the exit guard's files and terminal)
//   and then takes its own action: the default one, so the process ends by
//   the signal (with a core where the system writes one), or for a real
//   fault the handler there was before (a sanitizer's report);
// - the signals that stop the process call `stopping` and stop; going on
//   calls `going_on`; a new terminal size calls `resized`.
void EndOnSignals(int interrupt_exit_code, const SignalHooks& hooks);
// A closed pipe is a failed write (EPIPE), not a signal that ends.
void IgnoreClosedPipes();

// Every signal held back from this thread while it lives, and the mask of
// before given back at its end: the threads started meanwhile take none, so
// a handler runs on the thread that was taking signals.
class SignalsHeldBack {
 public:
  SignalsHeldBack();
  ~SignalsHeldBack();
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  // The system's signal mask of before, whatever its shape.
  alignas(8) unsigned char before_[128];
};

}  // namespace talovex::os
