// An allocation that fails, for real: each program runs in a child process
// that may not grow by a byte, and ends through the I/O error stop with
// ENOMEM and its one line instead of an uncaught exception.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/entry.hpp"
#include "base/stop.hpp"
#include "preview/preview_cli.hpp"
#include "support/program_bench.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

// The address space now: the process gets no more, until MemoryAgain (the
// limit is the soft one, the hard one kept).
void NoMoreMemory() {
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  const rlim_t size = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
  rlimit limit{};
  ::getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = size;
  ::setrlimit(RLIMIT_AS, &limit);
}

// The address space back, so that what the child made (its board's
// temporary folder) can be removed on its way out.
void MemoryAgain() {
  rlimit limit{};
  ::getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_AS, &limit);
}

// Whether the limit of NoMoreMemory holds here: qemu-user, which runs the
// arm64 tests, keeps the address-space limit for itself and never passes it
// on, so an allocation still succeeds under it.
bool AddressLimitHolds() {
  const test::ChildStop child = test::InChild([] {
    NoMoreMemory();
    void* volatile block = std::malloc(64 << 20);
    throw ProgramStop(block == nullptr ? 0 : 1, "");
  });
  return child.exit_code == 0;
}

class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::kAddressSanitizer)
      GTEST_SKIP() << "the address sanitizer reserves its shadow memory and reports a failed allocation itself";
    if (!AddressLimitHolds())
      GTEST_SKIP() << "the address-space limit is not enforced here (qemu-user keeps it for itself)";
  }
};

TEST_F(OutOfMemory, TalovexStopsWithEnomemAndOneLine) {
  const test::ChildStop child = test::InChild([] {
    test::ProgramBench bench({}, {"/r"});
    test::CopyDemoBoard(bench.dir.path());
    NoMoreMemory();
    const RunResult result = RunTalovex(bench.program);
    MemoryAgain();
    throw ProgramStop(result.exit_code, result.message);
  });
  EXPECT_EQ(child.exit_code, ENOMEM);
  EXPECT_EQ(child.message, "out of memory: Cannot allocate memory (error 12)");
}

TEST_F(OutOfMemory, PreviewStopsWithItsLine) {
  test::TempDir dir;
  test::CopyDemoBoard(dir.path());
  ASSERT_EQ(test::RunBinary({test::TalovexBinary(), "/r"}, {.cwd = dir.path(), .stdout_path = "/dev/null"}).exit_code,
            0);
  const std::string err = (dir / "stderr").string();
  const std::string display = (dir / "bbs/DISPLAY").string();
  const test::ChildStop child = test::InChild([&] {
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDERR_FILENO);
    ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
    std::vector<std::string> words = {"talovex-preview", "--png", (dir / "png").string(), display};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    NoMoreMemory();
    ::_exit(PreviewMain(static_cast<int>(argv.size()), argv.data()));
  });
  EXPECT_EQ(child.exit_code, kPreviewProblems);
  EXPECT_EQ(test::ReadFile(err), "talovex-preview: out of memory: Cannot allocate memory (error 12)\n");
}

}  // namespace
}  // namespace talovex
