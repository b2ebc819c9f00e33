// One run at a time on a board: a run holds its DISPLAY folder's lock, the
// flock(2) that flock(1) takes too, so a second run, /r or a menu built by
// hand, waits for the first and never mixes its files in; and under the
// lock what a killed run left in the folder is removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/entry.hpp"
#include "support/program_bench.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// flock(1) holding `folder`'s lock for `seconds`, in a process group of its
// own, which the end of the test ends.
class LockHolder {
 public:
  LockHolder(const fs::path& folder, int seconds) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      // -o: the lock is flock's own, not the command's, and goes with it.
      ::execlp("flock", "flock", "-o", folder.c_str(), "sleep", std::to_string(seconds).c_str(), nullptr);
      ::_exit(127);
    }
    // Held once a try of our own is refused (or never, when flock is gone).
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const timespec step{0, 5'000'000};
    while (fd >= 0 && !Ended() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::flock(fd, LOCK_UN);
      ::nanosleep(&step, nullptr);
    }
    if (fd >= 0) ::close(fd);
  }
  ~LockHolder() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    if (!ended_) ::waitpid(pid_, nullptr, 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool Ended() {
    ended_ = ended_ || ::waitpid(pid_, nullptr, WNOHANG) == pid_;
    return ended_;
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename()] = test::ReadFile(entry.path());
  return files;
}

class BoardLock : public ::testing::Test {
 protected:
  BoardLock() { test::CopyDemoBoard(dir.path()); }
  test::ProcessResult Run() const {
    return test::RunBinary({test::TalovexBinary(), "/r"},
                           {.cwd = dir.path(), .stdin_path = "/dev/null", .stdout_path = "/dev/null"});
  }
  fs::path Display() const { return dir / "bbs/DISPLAY"; }
  test::TempDir dir;
};

std::string BusyLine(const std::string& folder) {
  return "cannot lock " + folder +
         ": another run is building this board (the folder stayed locked for 10 seconds); run again once it is "
         "done (error 11)";
}

// Nothing of a run reaches the folder while another holds it, and one line
// says why.
TEST_F(BoardLock, AnotherRunHoldingTheLockStopsTheRunWithOneLine) {
  ASSERT_EQ(Run().exit_code, 0);
  const std::map<std::string, std::string> before = FilesIn(Display());
  LockHolder holder(Display(), 120);

  const test::ProcessResult nightly = Run();
  EXPECT_EQ(nightly.exit_code, EWOULDBLOCK);
  EXPECT_EQ(nightly.err, "talovex: " + BusyLine("./bbs/DISPLAY") + "\n");
  EXPECT_TRUE(FilesIn(Display()) == before) << "the display files changed";
}

TEST_F(BoardLock, AMenuBuiltByHandWaitsAsLongAndStopsAlike) {
  const std::string enter = "\r";
  test::ProgramBench bench(enter + enter + test::kRight + test::kDown + enter + enter + test::Repeat(test::kDown, 10) +
                           enter);
  test::CopyDemoBoard(bench.dir.path());
  const fs::path by_hand = bench.dir / "bbs/DISPLAY";
  LockHolder holder_by_hand(by_hand, 120);
  const RunResult interactive = RunTalovex(bench.program);
  EXPECT_EQ(interactive.exit_code, EWOULDBLOCK);
  EXPECT_EQ(interactive.message, BusyLine(by_hand.string()));
  EXPECT_EQ(test::NamesIn(by_hand), std::set<std::string>{".keep"});
}

TEST_F(BoardLock, ARunWaitsForTheLockToBeGivenBack) {
  LockHolder holder(Display(), 1);
  const test::ProcessResult run = Run();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(holder.Ended()) << "the run ended while the other still held the lock";
  EXPECT_TRUE(fs::exists(Display() / "MAINALL.ANS"));
}

// The hidden temporary files in the folder.
std::set<std::string> Hidden(const fs::path& folder) {
  std::set<std::string> hidden;
  for (const std::string& name : test::NamesIn(folder))
    if (name.starts_with('.') && name != ".keep") hidden.insert(name);
  return hidden;
}

// Runs /r and kills it (SIGKILL, as the OOM killer does) as soon as a
// temporary file of its stands in `folder`; false when it ended first.
bool KilledWhileWriting(const fs::path& board, const fs::path& folder) {
  const std::set<std::string> before = Hidden(folder);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    if (::chdir(board.c_str()) != 0) ::_exit(127);
    ::execl(test::TalovexBinary().c_str(), "talovex", "/r", nullptr);
    ::_exit(127);
  }
  int status = 0;
  bool killed = false;
  while (!killed && ::waitpid(pid, &status, WNOHANG) == 0) {
    for (const std::string& name : Hidden(folder)) {
      if (before.contains(name)) continue;
      ::kill(pid, SIGKILL);
      killed = true;
      break;
    }
  }
  if (killed) ::waitpid(pid, &status, 0);
  return killed;
}

TEST_F(BoardLock, WhatAKilledRunLeftIsRemovedByTheNext) {
  // Names a run never writes, or that are no file of its: they stay.
  std::set<std::string> kept = {".MAIN10.ANS.ab12", ".gallery.html.Ab12Cd", ".MAIN10.ANS.Ab12C!"};
  for (const std::string& name : kept) test::WriteFile(Display() / name, "not ours");
  fs::create_directory(Display() / ".MAIN20.ANS.Ab12Cd");
  fs::create_symlink("MAIN10.ANS", Display() / ".MAIN30.ANS.Ab12Cd");
  kept.insert({".MAIN20.ANS.Ab12Cd", ".MAIN30.ANS.Ab12Cd"});

  // A few runs killed while writing, out of at most a hundred; each one
  // removes what the one before it left.
  int killed = 0;
  for (int run = 0; run < 100 && killed < 3; ++run) killed += KilledWhileWriting(dir.path(), Display()) ? 1 : 0;
  EXPECT_EQ(killed, 3);
  std::size_t left = 0;
  for (const std::string& name : Hidden(Display())) left += kept.contains(name) ? 0 : 1;
  // A display file's temporary, and one whose name was too long to lend whole.
  test::WriteFile(Display() / ".Door20.ANS.Zz9Yy8", "left");
  test::WriteFile(Display() / ("." + std::string(247, 'Q') + ".Zz9Yy8"), "left");
  left += 2;

  const test::ProcessResult run = Run();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "talovex: removed " + std::to_string(left) +
                         " temporary files that a run killed before its end left in ./bbs/DISPLAY\n");
  EXPECT_EQ(Hidden(Display()), kept);
  EXPECT_EQ(Run().err, "");
}

}  // namespace
}  // namespace talovex
