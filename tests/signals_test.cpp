// Signals from outside, sent to the real programs: a run of /r stopped at
// any moment leaves every display file whole (the old one or a new one) and
// no temporary file; every signal that ends or stops a program on a terminal
// gives the terminal back, and going on after a stop takes it again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/entry.hpp"
#include "base/stop.hpp"
#include "menus/composer.hpp"
#include "support/program_bench.hpp"
#include "support/pty_session.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::map<std::string, std::string> FilesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files[entry.path().filename()] = test::ReadFile(entry.path());
  return files;
}

// Every whole display file /r can write on the demo board: each kind in each
// of its random styles, built in memory.
std::map<std::string, std::set<std::string>> WholeDisplayFiles() {
  std::map<std::string, std::set<std::string>> whole;
  for (LayoutStyle style = 1; style <= 3; ++style) {
    test::ProgramBench bench({}, {"/r"});
    test::CopyDemoBoard(bench.dir.path());
    bench.OpenConfig();
    for (const MenuKind kind : kAllMenuKinds) ComposeMenu(bench.program, kind, style);
    for (auto& [name, bytes] : FilesIn(bench.dir / "bbs/DISPLAY"))
      if (name != ".keep") whole[name].insert(std::move(bytes));
  }
  return whole;
}

// talovex /r in `dir`, its output thrown away; SIGTERM after `delay` unless it
// is over by then. The exit code.
int RunStoppedAfter(const fs::path& dir, std::chrono::microseconds delay) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    if (::chdir(dir.c_str()) != 0) ::_exit(121);
    ::execl(TALOVEX_BINARY, TALOVEX_BINARY, "/r", nullptr);
    ::_exit(122);
  }
  std::this_thread::sleep_for(delay);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Signals, SigtermAtAnyMomentLeavesEveryDisplayFileWhole) {
  const auto whole = WholeDisplayFiles();
  ASSERT_EQ(whole.size(), 30u);
  test::TempDir dir;
  test::CopyDemoBoard(dir.path());
  const fs::path display = dir / "bbs/DISPLAY";
  std::map<std::string, std::string> old;
  for (const auto& [name, versions] : whole) {
    old[name] = "@MOREON@\r\nthe menu " + name + " the callers were shown";
    test::WriteFile(display / name, old[name]);
  }
  fs::remove(display / ".keep");
  // The moments spread over a whole run, however long it takes here.
  const Clock::time_point start = Clock::now();
  ASSERT_EQ(test::RunBinary({test::TalovexBinary(), "/r"}, {.cwd = dir.path(), .stdout_path = "/dev/null"}).exit_code,
            0);
  const auto run = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  for (const auto& [name, bytes] : old) test::WriteFile(display / name, bytes);

  std::set<std::string> replaced;
  bool ended_by_itself = false;
  const auto stop_after = [&](std::chrono::microseconds delay) {
    const int code = RunStoppedAfter(dir.path(), delay);
    SCOPED_TRACE("stopped after " + std::to_string(delay.count()) + " us, exit code " + std::to_string(code));
    ASSERT_TRUE(code == 143 || code == 0);
    ended_by_itself = ended_by_itself || code == 0;
    for (const auto& [name, bytes] : FilesIn(display)) {
      ASSERT_TRUE(whole.contains(name)) << "left behind: " << test::Visible(name);
      if (bytes == old.at(name)) continue;
      ASSERT_TRUE(whole.at(name).contains(bytes)) << name << " is not whole";
      replaced.insert(name);
    }
    ASSERT_EQ(FilesIn(display).size(), whole.size());
  };
  // From the start to well past the end, so some runs end by themselves;
  // on a machine busy enough to make every one of them slower than the
  // first, later moments until one does.
  constexpr int kRuns = 60;
  for (int i = 0; i < kRuns && !HasFatalFailure(); ++i) stop_after(run * 3 * i / (2 * kRuns));
  for (int i = 1; i <= 8 && !ended_by_itself && !HasFatalFailure(); ++i) stop_after(run * 3 * (1 << i) / 2);
  ASSERT_FALSE(HasFatalFailure());
  // Every file was replaced at some moment.
  std::string never;
  for (const auto& [name, versions] : whole)
    if (!replaced.contains(name)) never += " " + name;
  EXPECT_EQ(replaced.size(), whole.size()) << "never replaced:" << never;
}

// ---- Every ending signal ----

// What one ending signal does to a program, as the README promises it.
struct Ending {
  int exit_code = -1;    // an exit with this code, or
  int by_signal = 0;     // death by this signal, or
  bool ignored = false;  // the run goes on to its end (exit 0)
};

// Every signal the system can send whose default action ends a process,
// found by sending each one to a child that left it at its default: the
// classic ones and SIGRTMIN..SIGRTMAX. SIGKILL is left out, as nothing can
// clean up after it; the C library's own signals between the two ranges
// reach no program's handler.
std::vector<int> SignalsThatEndAProcess() {
  std::vector<int> ending;
  for (int n = 1; n <= SIGRTMAX; ++n) {
    if (n == SIGKILL || (n > SIGSYS && n < SIGRTMIN)) continue;
    const pid_t child = ::fork();
    if (child == 0) {
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      ::signal(n, SIG_DFL);
      sigset_t all;
      sigemptyset(&all);
      ::sigprocmask(SIG_SETMASK, &all, nullptr);
      ::raise(n);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      continue;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == n) ending.push_back(n);
  }
  return ending;
}

std::string SignalName(int n) {
  if (n >= SIGRTMIN && n > SIGSYS) return "SIGRTMIN+" + std::to_string(n - SIGRTMIN);
  const char* abbrev = ::sigabbrev_np(n);
  return abbrev != nullptr ? std::string("SIG") + abbrev : std::to_string(n);
}

std::string Describe(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by " + SignalName(WTERMSIG(status));
  return "status " + std::to_string(status);
}

bool Ended(int status, const Ending& ending) {
  if (ending.ignored) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (ending.by_signal != 0) return WIFSIGNALED(status) && WTERMSIG(status) == ending.by_signal;
  return WIFEXITED(status) && WEXITSTATUS(status) == ending.exit_code;
}

// The hidden temporary files in a folder.
std::vector<std::string> TemporaryFilesIn(const fs::path& dir) {
  std::vector<std::string> hidden;
  for (const std::string& name : test::NamesIn(dir))
    if (name.starts_with('.') && name != ".keep") hidden.push_back(name);
  return hidden;
}

// Runs `args` in `cwd`, standard streams on /dev/null, and sends `signal`
// as soon as a temporary file stands in `watched`. The wait status, or
// nothing when the program ended before one was seen.
std::optional<int> SignalledWhileWriting(const std::vector<std::string>& args, const fs::path& cwd,
                                         const fs::path& watched, int signal) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    sigset_t all;
    sigemptyset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    const int null = ::open("/dev/null", O_RDWR);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, fd);
    if (::chdir(cwd.c_str()) != 0) ::_exit(121);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(122);
  }
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return std::nullopt;
    if (fs::exists(watched) && !TemporaryFilesIn(watched).empty()) break;
  }
  ::kill(pid, signal);
  ::waitpid(pid, &status, 0);
  return status;
}

// qemu-user takes a fault signal sent from outside (SIGSEGV, SIGFPE, ...) as
// a fault of its own and ends the program there, without its handler; the
// arm64 tests leave those to the machines that run them for real.
bool EmulatorTakesIt([[maybe_unused]] int signal) {
#if defined(TALOVEX_UNDER_EMULATOR)
  for (const int fault : {SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGSEGV})
    if (signal == fault) return true;
#endif
  return false;
}

// Each ending signal sent while the program has files half-written: it ends
// as promised, and none of them is left.
void ExpectEveryEndingSignalCleansUp(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& watched,
                                     const std::function<Ending(int)>& promise) {
  const std::vector<int> signals = SignalsThatEndAProcess();
  // The classic ones, SIGPWR and SIGSTKFLT among them, and 30 real-time ones.
  ASSERT_GE(signals.size(), 50u);
  for (const int signal : signals) {
    SCOPED_TRACE(SignalName(signal));
    if (EmulatorTakesIt(signal)) continue;
    std::optional<int> status;
    for (int attempt = 0; attempt < 20 && !status; ++attempt)
      status = SignalledWhileWriting(args, cwd, watched, signal);
    ASSERT_TRUE(status) << "never caught writing";
    EXPECT_TRUE(Ended(*status, promise(signal))) << Describe(*status);
    EXPECT_EQ(TemporaryFilesIn(watched), std::vector<std::string>{});
    for (const std::string& name : TemporaryFilesIn(watched)) fs::remove(watched / name);
  }
}

TEST(Signals, EveryEndingSignalDuringARunLeavesNoTemporaryFile) {
  test::TempDir dir;
  test::CopyDemoBoard(dir.path());
  ExpectEveryEndingSignalCleansUp({test::TalovexBinary(), "/r"}, dir.path(), dir / "bbs/DISPLAY", [](int signal) {
    if (signal == SIGINT) return Ending{.exit_code = kCtrlCExitCode};
    if (signal == SIGTERM || signal == SIGHUP) return Ending{.exit_code = 128 + signal};
    // A closed pipe is a failed write, not a signal: one from outside is nothing.
    if (signal == SIGPIPE) return Ending{.ignored = true};
    return Ending{.by_signal = signal};
  });
}

TEST(Signals, EveryEndingSignalDuringPreviewOutputsLeavesNoTemporaryFile) {
  test::TempDir dir;
  test::CopyDemoBoard(dir.path());
  ASSERT_EQ(test::RunBinary({test::TalovexBinary(), "/r"}, {.cwd = dir.path(), .stdout_path = "/dev/null"}).exit_code,
            0);
  ExpectEveryEndingSignalCleansUp({TALOVEX_PREVIEW_BINARY, "--png", "pages"}, dir.path(), dir / "pages",
                                  [](int signal) {
                                    if (signal == SIGINT || signal == SIGTERM || signal == SIGHUP)
                                      return Ending{.exit_code = 128 + signal};
                                    return Ending{.by_signal = signal};
                                  });
}

// talovex /r | head -c 10: the reader goes, and the next write fails.
TEST(Signals, AClosedPipeOnStandardOutputIsAFailedWrite) {
  test::TempDir dir;
  test::CopyDemoBoard(dir.path());
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const fs::path err = dir / "err.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    const int null = ::open("/dev/null", O_RDONLY);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(null, STDIN_FILENO);
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    ::close(pipe_fds[0]);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(121);
    ::execl(TALOVEX_BINARY, TALOVEX_BINARY, "/r", nullptr);
    ::_exit(122);
  }
  ::close(pipe_fds[1]);
  char head[10];
  ASSERT_EQ(::read(pipe_fds[0], head, sizeof head), static_cast<ssize_t>(sizeof head));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(Describe(status), "exit 32");
  EXPECT_EQ(test::ReadFile(err), "talovex: cannot write standard output: Broken pipe (error 32)\n");
  EXPECT_EQ(TemporaryFilesIn(dir / "bbs/DISPLAY"), std::vector<std::string>{});
}

// ---- The terminal ----

struct EndingSignal {
  const char* name;
  int number;
};

void PrintTo(const EndingSignal& s, std::ostream* os) { *os << s.name; }

const EndingSignal kEndingSignals[] = {
    {"SIGQUIT", SIGQUIT},   {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM}, {"SIGXCPU", SIGXCPU},
    {"SIGXFSZ", SIGXFSZ},   {"SIGSEGV", SIGSEGV},     {"SIGBUS", SIGBUS},   {"SIGABRT", SIGABRT}, {"SIGFPE", SIGFPE},
    {"SIGTRAP", SIGTRAP},   {"SIGSTKFLT", SIGSTKFLT}, {"SIGPROF", SIGPROF}, {"SIGIO", SIGIO},     {"SIGPWR", SIGPWR},
    {"SIGRTMIN", SIGRTMIN}, {"SIGRTMAX", SIGRTMAX},
};

// The demo board, and the program waiting for a key on it in raw mode with
// the cursor hidden: talovex in its menu list, the preview paging a file.
class SignalOnTerminal : public ::testing::Test {
 protected:
  SignalOnTerminal() { test::CopyDemoBoard(dir.path()); }

  test::PtySession& StartTalovex(bool own_process_group = false) {
    session =
        std::make_unique<test::PtySession>(std::vector<std::string>{test::TalovexBinary()},
                                           test::PtyOptions{.cwd = dir.path(), .own_process_group = own_process_group});
    EXPECT_TRUE(session->WaitForText("Press [ENTER] to Continue."));
    session->Send(test::keys::kEnter);
    EXPECT_TRUE(session->WaitForText(kTalovexShows));
    return *session;
  }

  test::PtySession& StartPager(bool own_process_group = false) {
    const test::ProcessResult built =
        test::RunBinary({test::TalovexBinary(), "/r"}, {.cwd = dir.path(), .stdout_path = "/dev/null"});
    EXPECT_EQ(built.exit_code, 0) << built.err;
    session =
        std::make_unique<test::PtySession>(std::vector<std::string>{TALOVEX_PREVIEW_BINARY, "bbs/DISPLAY/MAIN10.ANS"},
                                           test::PtyOptions{.cwd = dir.path(), .own_process_group = own_process_group});
    EXPECT_TRUE(session->WaitForText(kPagerShows));
    return *session;
  }

  static constexpr const char* kTalovexShows = "Choose Menu to Create";
  static constexpr const char* kPagerShows = "MAIN10.ANS  page 1/";
  test::TempDir dir;
  std::unique_ptr<test::PtySession> session;
};

class EndingSignalOnTerminal : public SignalOnTerminal, public ::testing::WithParamInterface<EndingSignal> {
 protected:
  void ExpectEndedByTheSignalWithTheTerminalRestored() {
#if defined(TALOVEX_UNDER_EMULATOR)
    // qemu-user keeps the last real-time signal for itself.
    if (GetParam().number == SIGRTMAX) GTEST_SKIP() << "qemu-user keeps SIGRTMAX for itself";
#endif
    ASSERT_FALSE(session->Modes().c_lflag & ICANON) << "raw before the signal";
    ASSERT_FALSE(session->Cursor().visible) << "the cursor hidden before the signal";
    session->Signal(GetParam().number);
    ASSERT_TRUE(session->WaitForExit());
    EXPECT_EQ(session->term_signal(), GetParam().number) << "exit code " << session->exit_code();
    EXPECT_TRUE(session->TerminalRestored());
  }
};

TEST_P(EndingSignalOnTerminal, TalovexGivesTheTerminalBack) {
  StartTalovex();
  ExpectEndedByTheSignalWithTheTerminalRestored();
}

TEST_P(EndingSignalOnTerminal, PagerGivesTheTerminalBack) {
  StartPager();
  ExpectEndedByTheSignalWithTheTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(Each, EndingSignalOnTerminal, ::testing::ValuesIn(kEndingSignals),
                         [](const auto& each) { return std::string(each.param.name); });

// A stop gives the terminal to the shell; going on takes it again and
// paints the picture anew over what the shell wrote meanwhile. SIGTTIN and
// SIGTTOU stop the process as Ctrl-Z does, the kernel's for a read or a write
// from the background and a sysop's kill alike.
struct StopSignal {
  const char* name;
  int number;
};

void PrintTo(const StopSignal& s, std::ostream* os) { *os << s.name; }

const StopSignal kStopSignals[] = {{"SIGTSTP", SIGTSTP}, {"SIGTTIN", SIGTTIN}, {"SIGTTOU", SIGTTOU}};

class StopSignalOnTerminal : public SignalOnTerminal, public ::testing::WithParamInterface<StopSignal> {
 protected:
  void ExpectStopAndGoOn(const char* shown) {
    test::PtySession& s = *session;
    s.Signal(GetParam().number);
    ASSERT_TRUE(s.WaitForStop());
    EXPECT_TRUE(s.Modes().c_lflag & ICANON) << "cooked while stopped";
    EXPECT_TRUE(s.TerminalRestored());
    s.Scribble("\x1b[2J\x1b[H$ jobs\r\n[1]+  Stopped\r\n$ fg\r\n");
    ASSERT_FALSE(s.Shows(shown));
    s.Signal(SIGCONT);
    ASSERT_TRUE(s.WaitForText(shown));
    EXPECT_TRUE(s.AlternateScreen());
    EXPECT_FALSE(s.Shows("Stopped")) << s.ScreenDump();
    EXPECT_FALSE(s.Modes().c_lflag & ICANON) << "raw again";
    EXPECT_FALSE(s.Cursor().visible) << "the cursor hidden again";
    s.Signal(SIGTERM);
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_EQ(s.exit_code(), 128 + SIGTERM);
    EXPECT_TRUE(s.TerminalRestored());
  }
};

TEST_P(StopSignalOnTerminal, TalovexStopsAndGoesOn) {
  StartTalovex(true);
  ExpectStopAndGoOn(kTalovexShows);
}

TEST_P(StopSignalOnTerminal, PagerStopsAndGoesOn) {
  StartPager(true);
  ExpectStopAndGoOn(kPagerShows);
}

INSTANTIATE_TEST_SUITE_P(Each, StopSignalOnTerminal, ::testing::ValuesIn(kStopSignals),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(SignalOnTerminal, TalovexStoppedFromOutsideGoesOnWithTheKeys) {
  // SIGSTOP cannot be caught: the terminal stays raw, and going on repaints.
  test::PtySession& s = StartTalovex(true);
  s.Signal(SIGSTOP);
  ASSERT_TRUE(s.WaitForStop());
  s.Scribble("\x1b[2J");
  s.Signal(SIGCONT);
  ASSERT_TRUE(s.WaitForText(kTalovexShows));
  s.Send(test::keys::kCtrlC);  // the keys are read as before
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.exit_code(), kCtrlCExitCode);
  EXPECT_TRUE(s.TerminalRestored());
}

}  // namespace
}  // namespace talovex
