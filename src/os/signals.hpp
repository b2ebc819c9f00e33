// The signals, as the program needs them.
#pragma once

namespace talovex::os {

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
