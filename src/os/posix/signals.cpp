#include "os/signals.hpp"

#include <pthread.h>
#include <signal.h>

namespace talovex::os {

static_assert(sizeof(sigset_t) <= 128 && alignof(sigset_t) <= 8, "the signal mask fits SignalsHeldBack");

SignalsHeldBack::SignalsHeldBack() {
  sigset_t all;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, reinterpret_cast<sigset_t*>(before_));
}

SignalsHeldBack::~SignalsHeldBack() { ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(before_), nullptr); }

}  // namespace talovex::os
