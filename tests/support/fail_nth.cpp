// A library preloaded beside libfiu's POSIX wrappers into a real run: it
// makes the Nth call that reaches one of libfiu's failure points fail with
// one error, and counts the calls that reached it. The test that preloads it
// sets, in the environment:
//
//   TALOVEX_FAIL_POINT   the libfiu failure point, e.g. posix/io/rw/write
//   TALOVEX_FAIL_NTH     which call fails, counted from 1 (0: none)
//   TALOVEX_FAIL_ERRNO   the error the failed call gives
//   TALOVEX_FAIL_REPORT  a file that gets, at the end of the run, the
//                        number of calls and each rename made: its target
//                        and a digest of what it put there
//   TALOVEX_FIXED_CLOCK  seconds: the wall clock stands still there, so the
//                        random styles of a run are the same every time, and
//                        a pause (nanosleep) is over at once
//
// The wrappers call the point before the real call; a failed call is not
// made at all, as when the kernel refuses it.
#include <dlfcn.h>
#include <fcntl.h>
#include <fiu-control.h>
#include <fiu.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

using RenameFunction = int (*)(const char*, const char*);
using ClockFunction = int (*)(clockid_t, struct timespec*);
using SleepFunction = int (*)(const struct timespec*, struct timespec*);
RenameFunction next_rename = nullptr;
ClockFunction next_clock_gettime = nullptr;
SleepFunction next_nanosleep = nullptr;

std::atomic<long> calls{0};
std::atomic<long> fail_at{0};
const char* report_path = nullptr;
long fixed_clock = -1;

// The renames made, in their order, for the report: what a run put in place.
std::mutex renames_mutex;
char renames[1 << 20];
std::size_t renames_size = 0;

int CountCall(const char*, int*, void**, unsigned int*) {
  const long n = calls.fetch_add(1) + 1;
  return n == fail_at ? 1 : 0;
}

long EnvNumber(const char* name, long otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : otherwise;
}

// FNV-1a of a whole file, read with raw system calls: they reach no failure
// point and count as no call.
std::uint64_t Digest(const char* path) {
  std::uint64_t digest = 14695981039346656037ull;
  const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC));
  if (fd < 0) return 0;
  unsigned char buffer[65536];
  for (;;) {
    const long n = ::syscall(SYS_read, fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long i = 0; i < n; ++i) digest = (digest ^ buffer[i]) * 1099511628211ull;
  }
  ::syscall(SYS_close, fd);
  return digest;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void StartFailing() {
  // Found before any call can fail: dlsym itself allocates.
  next_rename = Next<RenameFunction>("rename");
  next_clock_gettime = Next<ClockFunction>("clock_gettime");
  next_nanosleep = Next<SleepFunction>("nanosleep");
  fixed_clock = EnvNumber("TALOVEX_FIXED_CLOCK", -1);
  report_path = std::getenv("TALOVEX_FAIL_REPORT");
  const char* point = std::getenv("TALOVEX_FAIL_POINT");
  if (point == nullptr) return;
  fail_at = EnvNumber("TALOVEX_FAIL_NTH", 0);
  const long error = EnvNumber("TALOVEX_FAIL_ERRNO", EIO);
  fiu_init(0);
  fiu_enable_external(point, 1, reinterpret_cast<void*>(error), 0, CountCall);
}

// At the end of a run that returns from main, as every stop does. Nothing
// fails from here on: the report's own calls are not the run's.
__attribute__((destructor)) void Report() {
  if (report_path == nullptr) return;
  fail_at = 0;
  char head[64];
  const int length = snprintf(head, sizeof head, "calls %ld\n", calls.load());
  const int fd = ::open(report_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] ssize_t written = ::write(fd, head, static_cast<std::size_t>(length));
  written = ::write(fd, renames, renames_size);
  ::close(fd);
}

}  // namespace

extern "C" {

// libfiu's wrapper comes next: a rename it fails is not recorded.
int rename(const char* from, const char* to) {
  if (next_rename == nullptr) next_rename = Next<RenameFunction>("rename");
  const int result = next_rename(from, to);
  if (result == 0 && report_path != nullptr) {
    const int error = errno;
    const std::lock_guard lock(renames_mutex);
    char line[4200];
    const int length =
        snprintf(line, sizeof line, "rename %016llx %s\n", static_cast<unsigned long long>(Digest(to)), to);
    if (length > 0 && renames_size + static_cast<std::size_t>(length) < sizeof renames) {
      std::memcpy(renames + renames_size, line, static_cast<std::size_t>(length));
      renames_size += static_cast<std::size_t>(length);
    }
    errno = error;
  }
  return result;
}

int clock_gettime(clockid_t clock, struct timespec* now) {
  if (next_clock_gettime == nullptr) next_clock_gettime = Next<ClockFunction>("clock_gettime");
  if (clock != CLOCK_REALTIME || fixed_clock < 0) return next_clock_gettime(clock, now);
  now->tv_sec = fixed_clock;
  now->tv_nsec = 0;
  return 0;
}

int nanosleep(const struct timespec* wait, struct timespec* left) {
  if (next_nanosleep == nullptr) next_nanosleep = Next<SleepFunction>("nanosleep");
  if (fixed_clock < 0) return next_nanosleep(wait, left);
  if (left != nullptr) *left = {};
  return 0;
}

}  // extern "C"
