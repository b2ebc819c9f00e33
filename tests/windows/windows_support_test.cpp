// The Windows half of the test support: a temporary folder goes whole, and
// a real program started through CreateProcessW gets its arguments back
// whole, its folder, its standard streams and its exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

std::string Holder() { return fs::absolute(TALOVEX_HOLD_FILE).string(); }

TEST(WindowsSupport, TempDirGoesWholeReadOnlyFilesIncluded) {
  fs::path inner;
  {
    std::optional<test::TempDir> dir(std::in_place);
    const test::TempDir other;
    inner = dir->path();
    EXPECT_NE(inner, other.path());
    test::WriteFile(*dir / "folder/file", "x");
    fs::permissions(*dir / "folder/file", fs::perms::owner_read);
  }
  EXPECT_FALSE(fs::exists(inner));
}

TEST(WindowsSupport, RunBinaryGivesArgumentsBackWhole) {
  const test::TempDir dir;
  for (const std::string arg : {"two words", "a \"quoted\" one", "trailing\\", "back\\\\slashes\\\"quote", ""}) {
    SCOPED_TRACE(arg);
    const test::ProcessResult run = test::RunBinary({Holder(), arg}, {.cwd = dir.path()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("cannot open " + arg + " (Windows error"), std::string::npos) << run.err;
  }
}

TEST(WindowsSupport, RunBinaryStartsInItsFolderWithItsStreams) {
  const test::TempDir dir;
  test::WriteFile(dir / "here", "");
  const test::ProcessResult held = test::RunBinary({Holder(), "here"}, {.cwd = dir.path(), .stdin_bytes = "end"});
  EXPECT_EQ(held.exit_code, 0) << held.err;
  EXPECT_EQ(held.out, "held\n");

  const test::ProcessResult usage = test::RunBinary({Holder()}, {.cwd = dir.path(), .stdin_path = "/dev/null"});
  EXPECT_EQ(usage.exit_code, 2);
  EXPECT_EQ(usage.err, "usage: talovex_hold_file FILE\n");

  test::RunBinary({Holder(), "here"}, {.cwd = dir.path(), .stdout_path = (dir / "out").string()});
  EXPECT_EQ(test::ReadFile(dir / "out"), "held\n");
}

}  // namespace
}  // namespace talovex
