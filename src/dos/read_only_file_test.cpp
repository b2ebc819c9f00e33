#include "dos/read_only_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// A file is called too large only when it is larger than a reader's bound:
// a small one that an open refused with EFBIG gets the system's own words.
TEST(OpenFailure, TooLargeOnlyBeyondTheBound) {
  test::TempDir dir;
  const fs::path small = dir / "small";
  test::WriteFile(small, std::string(391, 'x'));
  const fs::path large = dir / "large";
  test::WriteFile(large, "");
  fs::resize_file(large, std::uintmax_t{100} << 20);
  const struct {
    fs::path file;
    std::uint64_t largest;  // 0: the readers' bounds
    std::string words;
  } kCases[] = {
      {.file = small, .largest = 0, .words = "File too large"},
      {.file = small, .largest = kSettingsFileLimit, .words = "File too large"},
      {.file = large,
       .largest = 0,
       .words = "the file is too large (104857600 bytes; a text file is read up to 64 MiB, a record file up to 65535 "
                "records)"},
      {.file = large,
       .largest = kTextFileLimit,
       .words = "the file is too large (104857600 bytes; it is read up to 64 MiB)"},
      {.file = large,
       .largest = kSettingsFileLimit,
       .words = "the file is too large (104857600 bytes; it is read up to 64 KiB)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file.filename().string() + " " + std::to_string(c.largest));
    EXPECT_EQ(c.largest == 0 ? OpenFailure(c.file, kTooLarge) : OpenFailure(c.file, kTooLarge, c.largest), c.words);
  }
}

}  // namespace
}  // namespace talovex
