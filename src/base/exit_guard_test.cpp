#include "os/exit_guard.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "base/stop.hpp"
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

}  // namespace
}  // namespace talovex
