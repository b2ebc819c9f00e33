#include "dos/record_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "base/stop.hpp"
#include "dos/read_only_file.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

// Record i holds the byte i % 251 throughout, so misplaced bytes show.
std::string Records(std::size_t count, std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.append(size, static_cast<char>(i % 251));
  return bytes;
}

std::vector<std::uint8_t> ReadAll(RecordFile& file, std::size_t size) {
  std::vector<std::uint8_t> firsts;
  std::vector<std::uint8_t> record(size);
  while (!file.AtEnd()) {
    file.Read(record);
    EXPECT_EQ(std::count(record.begin(), record.end(), record[0]), static_cast<long>(size));
    firsts.push_back(record[0]);
  }
  return firsts;
}

TEST(RecordFile, ReadsEveryRecordAcrossTheReadAhead) {
  for (const std::size_t size : {std::size_t{256}, std::size_t{512}}) {
    test::TempDir dir;
    // More than one read-ahead piece, and not a multiple of it.
    const std::size_t count = 70 * 1024 / size * 3 + 1;
    test::WriteFile(dir / "F.DAT", Records(count, size));
    RecordFile file;
    ASSERT_TRUE(file.Open(dir / "F.DAT", size));
    const std::vector<std::uint8_t> firsts = ReadAll(file, size);
    ASSERT_EQ(firsts.size(), count);
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(firsts[i], i % 251) << i;
  }
}

TEST(RecordFile, EmptyFileIsAtEnd) {
  test::TempDir dir;
  test::WriteFile(dir / "F.DAT", "");
  RecordFile file;
  ASSERT_TRUE(file.Open(dir / "F.DAT", 256));
  EXPECT_TRUE(file.AtEnd());
}

TEST(RecordFile, ShortLastPieceIsTheTruncatedStop) {
  test::TempDir dir;
  test::WriteFile(dir / "MCONF.DAT", Records(2, 256) + std::string(100, 'x'));
  RecordFile file;
  ASSERT_TRUE(file.Open(dir / "MCONF.DAT", 256));
  std::vector<std::uint8_t> record(256);
  file.Read(record);
  file.Read(record);
  EXPECT_FALSE(file.AtEnd()) << "the short piece is still there to be read";
  try {
    file.Read(record);
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code(), EIO);
    EXPECT_EQ(stop.message(), "cannot read " + (dir / "MCONF.DAT").string() +
                                  ": the file is truncated (its length is not a whole number of 256-byte records)"
                                  " (error 5)");
  }
}

TEST(RecordFile, RewindReadsTheFileAsItNowStands) {
  test::TempDir dir;
  test::WriteFile(dir / "F.DAT", Records(3, 512));
  RecordFile file;
  ASSERT_TRUE(file.Open(dir / "F.DAT", 512));
  EXPECT_EQ(ReadAll(file, 512).size(), 3u);
  file.Rewind();
  EXPECT_EQ(ReadAll(file, 512).size(), 3u);
  test::WriteFile(dir / "F.DAT", Records(5, 512));
  file.Rewind();
  EXPECT_EQ(ReadAll(file, 512).size(), 5u);

  std::filesystem::remove(dir / "F.DAT");
  try {
    file.Rewind();
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code(), ENOENT);
    EXPECT_NE(stop.message().find("reopen"), std::string::npos);
  }
}

TEST(RecordFile, MissingFileOrDirectoryDoesNotOpen) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "MCONF.DAT");
  const struct {
    const char* name;
    int error;
  } rows[] = {{"none.dat", ENOENT}, {"MCONF.DAT", EISDIR}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RecordFile file;
    errno = 0;
    EXPECT_FALSE(file.Open(dir / row.name, 256));
    EXPECT_EQ(errno, row.error);
    EXPECT_FALSE(file.is_open());
  }
}

// More records than any board numbers are refused at the open, before a
// byte is read: a sparse file of 64 GiB costs nothing.
TEST(RecordFile, MoreThanTheBoundIsRefusedAtTheOpen) {
  test::TempDir dir;
  const struct {
    std::uintmax_t size;
    bool opens;
  } rows[] = {
    {.size = kRecordLimit * 256, .opens = true},
    {.size = kRecordLimit * 256 + 1, .opens = false},
#if !defined(_WIN32)
    // Wine refuses to make a file of 64 GiB.
    {.size = std::uintmax_t{64} << 30, .opens = false},
#endif
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size);
    test::WriteFile(dir / "MCONF.DAT", "");
    std::filesystem::resize_file(dir / "MCONF.DAT", row.size);
    RecordFile file;
    errno = 0;
    EXPECT_EQ(file.Open(dir / "MCONF.DAT", 256), row.opens);
    if (!row.opens) {
      EXPECT_EQ(errno, kTooLarge);
    }
  }
}

}  // namespace
}  // namespace talovex
