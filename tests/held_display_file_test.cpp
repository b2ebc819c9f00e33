// A display file that another process holds open: on Windows a BBS showing
// it to a caller has it open without its delete shared, and the rename over
// it is refused until the wait runs out (exit_guard::kTargetHeldOpen, EBUSY).
// Here the rename over one display file of /r fails for real with EBUSY
// (libfiu fails the Nth rename): the old file stays byte for byte, its new
// file is removed, every other display file is put in place, one line names
// the file, and the run ends with 16.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_bench.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

#if defined(TALOVEX_FAIL_NTH_CALL)

constexpr const char* kFixedClock = "1000000000";

class HeldDisplayFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // libfiu's wrappers of malloc come before AddressSanitizer's own and
    // crash it at the start; the builds without it run this.
    if (test::kAddressSanitizer) GTEST_SKIP() << "libfiu's wrappers do not run under AddressSanitizer";
    test::CopyDemoBoard(board_.path());
  }

  // talovex /r with the Nth rename failing with EBUSY (0: none), the clock
  // fixed so that every run draws the same styles.
  test::ProcessResult Run(std::size_t nth) {
    return test::RunBinary(
        {"/usr/bin/env", std::string("LD_PRELOAD=") + TALOVEX_FAIL_NTH_CALL + ":" + TALOVEX_FIU_POSIX_PRELOAD,
         std::string("TALOVEX_FIXED_CLOCK=") + kFixedClock, "TALOVEX_FAIL_POINT=posix/io/dir/rename",
         "TALOVEX_FAIL_NTH=" + std::to_string(nth), "TALOVEX_FAIL_ERRNO=" + std::to_string(EBUSY),
         "TALOVEX_FAIL_REPORT=" + (report_dir_ / "report").string(), test::TalovexBinary(), "/r"},
        {.cwd = board_.path(), .stdout_path = "/dev/null"});
  }

  // The targets of the renames made, in their order, as the run named them.
  std::vector<std::string> Renamed() {
    std::vector<std::string> targets;
    std::istringstream lines(test::ReadFile(report_dir_ / "report"));
    for (std::string word, digest, target; lines >> word;) {
      if (word != "rename") continue;
      lines >> digest >> target;
      targets.push_back(target);
    }
    return targets;
  }

  std::map<std::string, std::string> Contents(const std::vector<std::string>& targets) {
    std::map<std::string, std::string> contents;
    for (const std::string& target : targets) contents[target] = test::ReadFile(board_ / target);
    return contents;
  }

  test::TempDir board_;
  test::TempDir report_dir_;
};

TEST_F(HeldDisplayFile, KeepsTheOldFileAndPutsEveryOtherInPlace) {
  const test::ProcessResult clean = Run(0);
  ASSERT_EQ(clean.exit_code, 0) << clean.err;
  const std::vector<std::string> order = Renamed();
  ASSERT_GE(order.size(), 3u);
  const std::map<std::string, std::string> made = Contents(order);
  const std::set<std::string> names = test::NamesIn(board_ / "bbs/DISPLAY");

  struct Case {
    const char* what;
    std::size_t rename;  // the rename refused, from 1
  };
  const Case cases[] = {
      {.what = "the first display file", .rename = 1},
      {.what = "one in the middle, while the next are on their way", .rename = order.size() / 2},
      {.what = "the last display file", .rename = order.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string& held = order[c.rename - 1];
    for (const std::string& target : order) test::WriteFile(board_ / target, "old " + target + "\r\n");

    const test::ProcessResult run = Run(c.rename);
    EXPECT_EQ(run.exit_code, 16);
    EXPECT_EQ(run.err, "talovex: cannot replace " + held +
                           ": another program holds it open (a BBS node showing it to a caller); the old file stays as "
                           "it was, and the next run builds it again (error 16)\n");
    EXPECT_EQ(test::ReadFile(board_ / held), "old " + held + "\r\n");
    for (const std::string& target : order) {
      if (target == held) continue;
      EXPECT_TRUE(test::ReadFile(board_ / target) == made.at(target)) << target << " is not the new file";
    }
    EXPECT_EQ(test::NamesIn(board_ / "bbs/DISPLAY"), names) << "no temporary file";
  }
}

#else
TEST(HeldDisplayFile, NeedsLibfiu) {
  GTEST_SKIP() << "libfiu is not installed (scripts/install-deps test), or the build is a cross build";
}
#endif

}  // namespace
}  // namespace talovex
