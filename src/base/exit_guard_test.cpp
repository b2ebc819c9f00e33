#include "os/exit_guard.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "base/stop.hpp"
#include "os/files.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// The scratch folder goes at the ending with all it holds; what a link in it
// leads to stays, and there is only ever one.
TEST(ExitGuard, RemovesTheScratchFolderAndNeverWhatItsLinksLeadTo) {
  if (test::kWindows) GTEST_SKIP() << "Windows has no fork: the way out is taken in a child (InChild)";
  test::TempDir dir;
  test::WriteFile(dir / "outside" / "kept.txt", "kept");
  const fs::path::string_type pattern = (dir / "scratch-XXXXXX").native();
  const test::ChildStop child = test::InChild([&] {
    fs::path::string_type name = pattern;
    if (!exit_guard::CreateScratchFolder(name.data())) throw ProgramStop(1, "not made");
    fs::path::string_type second = pattern;
    if (exit_guard::CreateScratchFolder(second.data()) || errno != EEXIST) throw ProgramStop(2, "a second one");
    const fs::path scratch = name;
    test::WriteFile(scratch / "board" / "bbs" / "DISPLAY" / "MAIN10.ANS", "x");
    test::WriteFile(scratch / "gallery" / "gallery_files" / "level-10.html", "x");
    fs::create_directory_symlink(dir / "outside", scratch / "board" / "bbs" / "NWORK");
    fs::create_symlink(dir / "outside" / "kept.txt", scratch / "gallery" / "kept.txt");
    exit_guard::RemovePendingFiles();
    throw ProgramStop(fs::exists(fs::symlink_status(scratch)) ? 3 : 0, scratch.string());
  });
  EXPECT_EQ(child.exit_code, 0) << child.message;
  EXPECT_EQ(test::NamesIn(dir.path()), std::set<std::string>{"outside"});
  EXPECT_EQ(test::ReadFile(dir / "outside" / "kept.txt"), "kept");
}

// A BBS holds the display file it shows a caller open without sharing its
// delete, as the C runtime's own open does: on Windows the replace is tried
// again for a while, then refused with kTargetHeldOpen, the old file and the
// pending one kept, and made once the file is let go. A POSIX rename replaces
// a file whoever holds it open.
TEST(ExitGuard, TargetHeldOpenStaysAndThePendingFileWaits) {
#if !defined(_WIN32)
  GTEST_SKIP() << "a POSIX rename replaces a file whoever holds it open";
#endif
  test::TempDir dir;
  const fs::path target = dir / "MAIN10.ANS";
  test::WriteFile(target, "old");
  exit_guard::PathChar path[exit_guard::kMaxPendingPath];
  const exit_guard::PendingFile file = exit_guard::CreatePendingFile((dir / ".MAIN10.ANS.").c_str(), path);
  ASSERT_GE(file.fd, 0);
  ASSERT_TRUE(os::Close(file.fd));
  {
    const std::ifstream holder(target, std::ios::binary);
    ASSERT_TRUE(holder.is_open());
    EXPECT_FALSE(exit_guard::RenamePendingFile(file.slot, target.c_str()));
    EXPECT_EQ(errno, exit_guard::kTargetHeldOpen);
    EXPECT_EQ(exit_guard::PendingFileCount(), 1u);
    EXPECT_EQ(test::ReadFile(target), "old");
  }
  EXPECT_TRUE(exit_guard::RenamePendingFile(file.slot, target.c_str()));
  EXPECT_EQ(exit_guard::PendingFileCount(), 0u);
  EXPECT_EQ(test::NamesIn(dir.path()), std::set<std::string>{"MAIN10.ANS"});
}

}  // namespace
}  // namespace talovex
