// Signals from outside, sent to the real programs: a run of /r stopped at
// any moment leaves every display file whole (the old one or a new one) and
// no temporary file; every signal that ends or stops a program on a terminal
// gives the terminal back, and going on after a stop takes it again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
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

// ---- The terminal ----

struct EndingSignal {
  const char* name;
  int number;
};

void PrintTo(const EndingSignal& s, std::ostream* os) { *os << s.name; }

const EndingSignal kEndingSignals[] = {
    {"SIGQUIT", SIGQUIT}, {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM}, {"SIGXCPU", SIGXCPU},
    {"SIGXFSZ", SIGXFSZ}, {"SIGSEGV", SIGSEGV}, {"SIGBUS", SIGBUS},   {"SIGABRT", SIGABRT}, {"SIGFPE", SIGFPE},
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
    ASSERT_FALSE(session->Modes().c_lflag & ICANON) << "raw before the signal";
    ASSERT_FALSE(session->Cursor().visible) << "the cursor hidden before the signal";
    session->Signal(GetParam().number);
    ASSERT_TRUE(session->WaitForExit());
    EXPECT_EQ(session->exit_code(), 128 + GetParam().number);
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
// paints the picture anew over what the shell wrote meanwhile.
void ExpectStopAndGoOn(test::PtySession& s, const char* shown) {
  s.Signal(SIGTSTP);
  ASSERT_TRUE(s.WaitForStop());
  EXPECT_TRUE(s.TerminalRestored());
  s.Scribble("\x1b[2J\x1b[H$ jobs\r\n[1]+  Stopped\r\n$ fg\r\n");
  ASSERT_FALSE(s.Shows(shown));
  s.Signal(SIGCONT);
  ASSERT_TRUE(s.WaitForText(shown));
  EXPECT_FALSE(s.Shows("Stopped")) << s.ScreenDump();
  EXPECT_FALSE(s.Modes().c_lflag & ICANON) << "raw again";
  EXPECT_FALSE(s.Cursor().visible) << "the cursor hidden again";
  s.Signal(SIGTERM);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.exit_code(), 128 + SIGTERM);
  EXPECT_TRUE(s.TerminalRestored());
}

TEST_F(SignalOnTerminal, TalovexStopsAndGoesOn) { ExpectStopAndGoOn(StartTalovex(true), kTalovexShows); }

TEST_F(SignalOnTerminal, PagerStopsAndGoesOn) { ExpectStopAndGoOn(StartPager(true), kPagerShows); }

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
