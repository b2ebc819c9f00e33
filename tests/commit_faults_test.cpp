// A run whose flush of a display file fails for real (libfiu makes the Nth
// fdatasync fail) while several are on their way to the disk: it stops with
// one line naming that file, every file committed before it is in place,
// it and every later one are still the old files, no temporary file stays,
// and the renames it made are synced before it ends. The order of the calls
// is read from strace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/missing_tool.hpp"
#include "support/small_bbs.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

#if defined(TALOVEX_FAIL_NTH_CALL)

// What a trace of rename and fsync calls tells, in the order the calls ended.
struct Renames {
  std::vector<std::string> names;  // the final names, in order
  // No rename, or an fsync of the folder that began after the last rename
  // had ended, and succeeded.
  bool synced_after = false;
  // For each successful sync of the folder, how many renames had ended when
  // it began.
  std::vector<std::size_t> folder_syncs;
};

// The last quoted string of a call's arguments: a rename's new name.
std::string LastQuoted(std::string_view args) {
  const std::size_t end = args.rfind('"');
  const std::size_t start = end == std::string_view::npos ? end : args.rfind('"', end - 1);
  if (start == std::string_view::npos) return {};
  return fs::path(std::string(args.substr(start + 1, end - start - 1))).filename().string();
}

// Reads `strace -f -y` output: "PID call(args) = result", or a call split
// into "PID call(args <unfinished ...>" and "PID <... call resumed>) = result".
Renames ReadRenames(const fs::path& trace, const fs::path& folder) {
  Renames renames{.names = {}, .synced_after = true};
  // "fsync(5</srv/bbs/DISPLAY>) = 0", or its start "fsync(5</srv/bbs/DISPLAY> <unfinished ...>".
  const std::string descriptor = "<" + folder.string() + ">";
  const auto syncs_folder = [&](const std::string& call) {
    const std::size_t at = call.find(descriptor);
    return call.starts_with("fsync(") && at != std::string::npos &&
           (call[at + descriptor.size()] == ')' || call[at + descriptor.size()] == ' ');
  };
  std::map<std::string, std::string> unfinished;               // pid: the call's start
  std::map<std::string, std::size_t> renamed_when_sync_began;  // pid: renames
  bool renamed_since_sync_began = false;
  std::istringstream lines(test::ReadFile(trace));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string pid = line.substr(0, blank);
    std::string call = line.substr(std::min(line.find_first_not_of(' ', blank), line.size()));
    if (call.starts_with("<... ")) {
      call = unfinished[pid] + call;
      unfinished.erase(pid);
    } else if (syncs_folder(call)) {
      renamed_since_sync_began = false;
      renamed_when_sync_began[pid] = renames.names.size();
    }
    if (call.ends_with("<unfinished ...>")) {
      unfinished[pid] = call;
      continue;
    }
    if (!call.ends_with("= 0")) continue;
    if (call.starts_with("rename")) {
      renames.names.push_back(LastQuoted(call.substr(0, call.find(')'))));
      renamed_since_sync_began = true;
      renames.synced_after = false;
    } else if (syncs_folder(call)) {
      renames.synced_after = !renamed_since_sync_began;
      renames.folder_syncs.push_back(renamed_when_sync_began[pid]);
    }
  }
  return renames;
}

// How many flushes the program has on their way at once, at most.
constexpr std::size_t kFlushesAtOnce = 4;

class FailingFlush : public ::testing::Test {
 protected:
  void SetUp() override {
    // libfiu's wrappers of malloc come before AddressSanitizer's own and
    // crash it at the start; the builds without it run this.
    if (test::kAddressSanitizer) GTEST_SKIP() << "libfiu's wrappers do not run under AddressSanitizer";
    strace_ = test::FindInPath({"strace"});
    if (strace_.empty()) TALOVEX_MISSING_TOOL() << "strace is not installed (scripts/install-deps test)";
    test::WriteSmallBbs(dir.path());
    // Six levels: a kind's files wait for the disk together.
    test::WriteFile(dir / "TALOVEX.CFG", "bbs\\\r\nTest BBS\r\n10\r\n20\r\n30\r\n40\r\n50\r\n60\r\n");
  }

  // talovex /r under strace; `failure` is the environment that makes a call fail.
  test::ProcessResult Run(const std::vector<std::string>& failure) {
    std::vector<std::string> args = {strace_, "-f",
                                     "-qq",   "-y",
                                     "-o",    (dir / "trace").string(),
                                     "-e",    "trace=rename,renameat,renameat2,fsync",
                                     "--",    "/usr/bin/env"};
    args.push_back(std::string("LD_PRELOAD=") + TALOVEX_FAIL_NTH_CALL + ":" + TALOVEX_FIU_POSIX_PRELOAD);
    args.insert(args.end(), failure.begin(), failure.end());
    args.push_back(test::TalovexBinary());
    args.push_back("/r");
    return test::RunBinary(args, {.cwd = dir.path(), .stdout_path = "/dev/null"});
  }

  Renames TracedRenames() { return ReadRenames(dir / "trace", fs::canonical(display)); }

  test::TempDir dir;
  fs::path display = dir / "bbs/DISPLAY";
  std::string strace_;
};

TEST_F(FailingFlush, KeepsEveryLaterFileOutAndSyncsTheRenamesMade) {
  ASSERT_EQ(Run({}).exit_code, 0);
  const std::vector<std::string> order = TracedRenames().names;
  ASSERT_GE(order.size(), 30u) << "a display file for every kind and level";

  struct Case {
    const char* what;
    std::size_t call;  // the fdatasync that fails, from 1
    int error;
  };
  const Case cases[] = {
      {.what = "the first flush", .call = 1, .error = EIO},
      {.what = "a flush in the middle of a kind's files", .call = 26, .error = ENOSPC},
      {.what = "the last flush", .call = order.size(), .error = EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : order) test::WriteFile(display / name, "old " + name);
    const test::ProcessResult run =
        Run({"TALOVEX_FAIL_POINT=posix/io/sync/fdatasync", "TALOVEX_FAIL_NTH=" + std::to_string(c.call),
             "TALOVEX_FAIL_ERRNO=" + std::to_string(c.error)});
    EXPECT_EQ(run.exit_code, c.error);

    // The renames made are those of the files committed before the one whose
    // flush failed, and the one line names that file; with several flushes
    // at once it is near the Nth commit.
    const Renames renames = TracedRenames();
    const std::size_t failed_at = renames.names.size();
    ASSERT_LT(failed_at, order.size());
    EXPECT_EQ(renames.names, std::vector<std::string>(order.begin(), order.begin() + failed_at));
    EXPECT_EQ(run.err, "talovex: cannot write ./bbs/DISPLAY/" + order[failed_at] + ": " + std::strerror(c.error) +
                           " (error " + std::to_string(c.error) + ")\n");
    EXPECT_LE(failed_at + 1, c.call + kFlushesAtOnce);
    EXPECT_GE(failed_at + 1 + kFlushesAtOnce, c.call);
    EXPECT_TRUE(renames.synced_after) << "the renames made are synced before the run ends";

    // A file is new when it was put in place before the failure, else old.
    const std::set<std::string> replaced(order.begin(), order.begin() + failed_at);
    for (const std::string& name : std::set<std::string>(order.begin(), order.end()))
      EXPECT_EQ(test::ReadFile(display / name) == "old " + name, !replaced.contains(name)) << name;
    EXPECT_EQ(test::NamesIn(display), std::set<std::string>(order.begin(), order.end())) << "no temporary file";
  }
}

// A sync of the folder that fails is told in one line, the run does not end
// in success, and the files committed after it never replace anything.
TEST_F(FailingFlush, FailedFolderSyncStopsTheRunBeforeTheFilesAfterIt) {
  ASSERT_EQ(Run({}).exit_code, 0);
  const Renames clean = TracedRenames();
  ASSERT_GE(clean.folder_syncs.size(), 2u) << "a sync for every kind";
  for (const std::size_t call : {std::size_t{1}, clean.folder_syncs.size()}) {
    SCOPED_TRACE("failing folder sync " + std::to_string(call));
    const test::ProcessResult run = Run(
        {"TALOVEX_FAIL_POINT=posix/io/sync/fsync", "TALOVEX_FAIL_NTH=" + std::to_string(call), "TALOVEX_FAIL_ERRNO=5"});
    EXPECT_EQ(run.exit_code, EIO);
    EXPECT_EQ(run.err, "talovex: cannot sync the directory ./bbs/DISPLAY: Input/output error (error 5)\n");
    const std::size_t covered = clean.folder_syncs[call - 1];
    EXPECT_EQ(TracedRenames().names, std::vector<std::string>(clean.names.begin(), clean.names.begin() + covered));
  }
}

#else
TEST(FailingFlush, NeedsLibfiu) {
  GTEST_SKIP() << "libfiu is not installed (scripts/install-deps test), or the build is a cross build";
}
#endif

}  // namespace
}  // namespace talovex
