#include "dos/display_lock.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kShortWait{100};

// A second run's lock is another lock of the same folder, by any path to it:
// held elsewhere until the first is released, then its own.
TEST(DisplayLock, OneHolderAtATimeByAnyPathToTheFolder) {
  test::TempDir dir;
  fs::create_directory(dir / "DISPLAY");
  DisplayLock first;
  ASSERT_EQ(first.Take(dir / "DISPLAY", kShortWait), 0);
  EXPECT_TRUE(first.held());

  DisplayLock second;
  EXPECT_EQ(second.Take(dir / "DISPLAY" / ".", kShortWait), EWOULDBLOCK);
  EXPECT_FALSE(second.held());

  first.Release();
  EXPECT_EQ(second.Take(dir / "DISPLAY" / ".", kShortWait), 0);
  EXPECT_TRUE(second.held());
  // Nothing of the lock's is in the folder.
  EXPECT_TRUE(fs::is_empty(dir / "DISPLAY"));
}

TEST(DisplayLock, NoFolderIsNoLock) {
  test::TempDir dir;
  test::WriteFile(dir / "DISPLAY", "a file");
  const struct {
    const char* name;
    int error;
  } rows[] = {{.name = "MISSING", .error = ENOENT}, {.name = "DISPLAY", .error = ENOTDIR}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    DisplayLock lock;
    EXPECT_EQ(lock.Take(dir / row.name, kShortWait), row.error);
    EXPECT_FALSE(lock.held());
  }
}

}  // namespace
}  // namespace talovex
