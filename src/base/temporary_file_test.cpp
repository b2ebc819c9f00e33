#include "base/temporary_file.hpp"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/stop.hpp"
#include "base/write_all.hpp"
#include "os/exit_guard.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryFile, LivesBesideItsFileUntilCommittedOrDiscarded) {
  test::TempDir dir;
  {
    TemporaryFile file;
    file.Create(dir / "OUT.png");
    EXPECT_EQ(file.path().parent_path(), dir.path());
    const std::string name = file.path().filename().string();
    EXPECT_TRUE(name.starts_with(".OUT.png.")) << name;
    EXPECT_EQ(name.size(), std::string(".OUT.png.").size() + 6);
    EXPECT_EQ(exit_guard::PendingFileCount(), 1u);
    WriteAllOrStop(file.fd(), "new", 3, "OUT.png");
    file.Commit();
    EXPECT_EQ(exit_guard::PendingFileCount(), 0u);
    EXPECT_FALSE(file.is_open());
  }
  EXPECT_EQ(test::NamesIn(dir.path()), std::set<std::string>{"OUT.png"});
  EXPECT_EQ(test::ReadFile(dir / "OUT.png"), "new");
  {
    TemporaryFile kept_out;
    kept_out.Create(dir / "OUT.png");
    TemporaryFile discarded;
    discarded.Create(dir / "OTHER.png");
    discarded.Discard();
    EXPECT_EQ(exit_guard::PendingFileCount(), 1u);
  }
  EXPECT_EQ(exit_guard::PendingFileCount(), 0u);
  EXPECT_EQ(test::NamesIn(dir.path()), std::set<std::string>{"OUT.png"});
  EXPECT_EQ(test::ReadFile(dir / "OUT.png"), "new");
}

TEST(TemporaryFile, RegistryHoldsItsNumberOfFilesAndNoMore) {
  test::TempDir dir;
  std::vector<std::unique_ptr<TemporaryFile>> files;
  for (std::size_t i = 0; i < exit_guard::kMaxPendingFiles; ++i) {
    files.push_back(std::make_unique<TemporaryFile>());
    files.back()->Create(dir / ("P" + std::to_string(i) + ".png"));
  }
  EXPECT_EQ(exit_guard::PendingFileCount(), exit_guard::kMaxPendingFiles);
  TemporaryFile one_more;
  try {
    one_more.Create(dir / "LAST.png");
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code(), EMFILE);
    EXPECT_EQ(stop.message(), "cannot create " + (dir / "LAST.png").string() + ": Too many open files (error 24)");
  }
  // The way out removes every one of them.
  if (test::kWindows) {
    for (auto& file : files) file->Discard();
    GTEST_SKIP() << "Windows has no fork: the way out is taken in a child (InChild)";
  }
  const test::ChildStop child = test::InChild([] {
    exit_guard::RemovePendingFiles();
    ::_exit(exit_guard::PendingFileCount() == 0 ? 0 : 1);
  });
  EXPECT_EQ(child.exit_code, 0);
  EXPECT_TRUE(test::NamesIn(dir.path()).empty());
  for (auto& file : files) file->Discard();
}

// Threads writing files side by side, as the preview's do, and a signal at
// any moment: the handler removes exactly the temporary files there are, so
// none is ever left, whichever thread it interrupts.
TEST(TemporaryFile, SignalWhileThreadsWriteLeavesNoTemporaryFile) {
#if defined(_WIN32)
  GTEST_SKIP() << "POSIX signals: the run is a forked child ended by SIGTERM";
#else
  test::TempDir dir;
  constexpr int kRuns = 40;
  constexpr int kThreads = 6;
  for (int run = 0; run < kRuns; ++run) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::signal(SIGTERM, [](int) {
        exit_guard::RemovePendingFiles();
        ::_exit(0);
      });
      [[maybe_unused]] const ssize_t sent = ::write(ready[1], "r", 1);
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&dir, t] {
          for (int i = 0;; ++i) {
            TemporaryFile file;
            file.Create(dir / ("T" + std::to_string(t) + ".png"));
            WriteAllOrStop(file.fd(), "page", 4, "page");
            if (i % 3 == 0) continue;  // discarded by its destructor
            file.Commit();
          }
        });
      }
      for (std::thread& thread : threads) thread.join();
      ::_exit(1);
    }
    char byte;
    ::close(ready[1]);
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 200 * run));
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run;
    for (const std::string& name : test::NamesIn(dir.path()))
      ASSERT_FALSE(name.starts_with(".")) << name << ", run " << run;
  }
#endif
}

}  // namespace
}  // namespace talovex
