// The tests' temporary folders go whole and leave what lies outside them as
// it was: CI runs as root, where a right given to a link's target would
// change the machine (a board holding a link to /dev/zero).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

TEST(TempDir, GoesWholeAndLeavesWhatItsLinksNameAsTheyWere) {
  const test::TempDir outside;
  test::WriteFile(outside / "file", "kept");
  fs::create_directory(outside / "folder");
  fs::permissions(outside / "file", fs::perms::owner_read);
  fs::permissions(outside / "folder", fs::perms::owner_read | fs::perms::owner_exec);

  fs::path inner;
  {
    std::optional<test::TempDir> dir(std::in_place);
    inner = dir->path();
    fs::create_symlink(outside / "file", *dir / "to-file");
    fs::create_symlink(outside / "folder", *dir / "to-folder");
    test::WriteFile(*dir / "locked/file", "x");
    fs::permissions(*dir / "locked", fs::perms::none);
  }

  EXPECT_FALSE(fs::exists(fs::symlink_status(inner)));
  const auto mode = [](const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
  };
  EXPECT_EQ(mode(outside / "file"), 0400u);
  EXPECT_EQ(mode(outside / "folder"), 0500u);
}

}  // namespace
}  // namespace talovex
