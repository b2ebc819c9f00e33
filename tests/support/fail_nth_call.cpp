// Preloaded after libfiu's POSIX wrappers, makes one call of a wrapped
// function fail for real: the Nth call, over all threads, of the failure
// point named, with the error number given.
//
//   LD_PRELOAD="/usr/lib/fiu/fiu_posix_preload.so libtalovex_fail_nth_call.so"
//   TALOVEX_FAIL_POINT=posix/io/sync/fdatasync TALOVEX_FAIL_CALL=7 TALOVEX_FAIL_ERRNO=5
//
// Without TALOVEX_FAIL_POINT and TALOVEX_FAIL_CALL it does nothing.
#include <fiu-control.h>
#include <fiu.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<long> calls{0};
long failing_call = 0;

int FailTheNthCall(const char*, int*, void**, unsigned*) { return ++calls == failing_call ? 1 : 0; }

__attribute__((constructor)) void EnableTheFailure() {
  const char* point = std::getenv("TALOVEX_FAIL_POINT");
  const char* call = std::getenv("TALOVEX_FAIL_CALL");
  const char* error = std::getenv("TALOVEX_FAIL_ERRNO");
  if (point == nullptr || call == nullptr) return;
  failing_call = std::atol(call);
  // The wrappers set errno to the failure's information.
  const std::intptr_t error_number = error != nullptr ? std::atoi(error) : EIO;
  fiu_init(0);
  fiu_enable_external(point, 1, reinterpret_cast<void*>(error_number), 0, FailTheNthCall);
}

}  // namespace
