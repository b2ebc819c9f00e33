// Runs a program and reports the most memory it held (its maxrss), and how
// it ended. Input comes from /dev/null; standard output and error are the
// caller's.
//
//   talovex_peak_memory [--seconds N] [--limit-mb N] PROGRAM ARGS...
//
// --seconds ends the program with SIGKILL after N seconds (for inputs that
// never end); --limit-mb caps its address space, so a program that would
// take all the machine's memory fails inside the cap instead.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

int main(int argc, char** argv) {
  double seconds = 0;
  long limit_mb = 0;
  int first = 1;
  for (; first + 1 < argc; first += 2) {
    const std::string_view option = argv[first];
    if (option == "--seconds") {
      seconds = std::atof(argv[first + 1]);
    } else if (option == "--limit-mb") {
      limit_mb = std::atol(argv[first + 1]);
    } else {
      break;
    }
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: talovex_peak_memory [--seconds N] [--limit-mb N] PROGRAM ARGS...\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return 1;
  if (child == 0) {
    const int input = ::open("/dev/null", O_RDONLY);
    ::dup2(input, STDIN_FILENO);
    if (limit_mb > 0) {
      const rlimit cap{static_cast<rlim_t>(limit_mb) << 20, static_cast<rlim_t>(limit_mb) << 20};
      ::setrlimit(RLIMIT_AS, &cap);
    }
    ::execvp(argv[first], argv + first);
    std::fprintf(stderr, "talovex_peak_memory: %s: %s\n", argv[first], std::strerror(errno));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  bool killed = false;
  for (;;) {
    const pid_t done = ::wait4(child, &status, seconds > 0 ? WNOHANG : 0, &usage);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return 1;
    if (seconds > 0 && !killed &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds) {
      ::kill(child, SIGKILL);
      killed = true;
    }
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const char* ending = killed ? "stopped after the time given" : WIFSIGNALED(status) ? "killed by a signal" : "exit";
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  std::fprintf(stderr, "talovex_peak_memory: %ld KiB peak, %.2f s, %s %d\n", usage.ru_maxrss, elapsed, ending, code);
  return 0;
}
