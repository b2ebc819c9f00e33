#include "dos/dos_text.hpp"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop.hpp"
#include "dos/read_only_file.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // what ReadLine gives until AtEnd
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DosTextTable : public ::testing::TestWithParam<Case> {};

TEST_P(DosTextTable, Lines) {
  const Case& c = GetParam();
  test::TempDir dir;
  test::WriteFile(dir / "f.txt", c.bytes);
  DosTextFile file;
  ASSERT_TRUE(file.Open(dir / "f.txt"));
  std::vector<std::string> lines;
  while (!file.AtEnd() && lines.size() < 100) lines.push_back(file.ReadLine());
  EXPECT_EQ(lines, c.lines);
  // Past the end there are only empty lines.
  EXPECT_EQ(file.ReadLine(), "");
  EXPECT_TRUE(file.AtEnd());
}

const Case kCases[] = {
    {"Empty", "", {}},
    {"CrLf", "one\r\ntwo\r\n", {"one", "two"}},
    {"CrAlone", "one\rtwo", {"one", "two"}},
    {"LoneLfIsACharacter", "one\ntwo\r\n", {"one\ntwo"}},
    {"LfBeforeCrIsACharacter", "a\n\r\nb", {"a\n", "b"}},
    {"TwoLfsAfterCr", "a\r\n\nb", {"a", "\nb"}},
    {"NoFinalLineEnd", "last", {"last"}},
    {"EmptyLinesCount", "\r\n\r\nx\r\n", {"", "", "x"}},
    {"CtrlZEndsFile",
     "a\r\nb\x1a"
     "c\r\nd",
     {"a", "b"}},
    {"CtrlZAtLineStart",
     "a\r\n\x1a"
     "b",
     {"a"}},
    {"Cut255RestSkipped", std::string(300, 'x') + "\r\nnext", {std::string(255, 'x'), "next"}},
    {"Exactly255", std::string(255, 'y') + "\r\n", {std::string(255, 'y')}},
    {"CrLfAcrossBufferEnd", std::string(65535, 'z') + "\r\nq", {std::string(255, 'z'), "q"}},
    {"HighBytesKept", std::string("\xDB\xB0\x00\x1b[1m\r\n", 9), {std::string("\xDB\xB0\x00\x1b[1m", 7)}},
};

// Shown text is the whole lines run together, in pieces of any length.
TEST_P(DosTextTable, ShownTextIsTheWholeLinesJoined) {
  const Case& c = GetParam();
  test::TempDir dir;
  test::WriteFile(dir / "f.txt", c.bytes);
  DosTextFile lines;
  ASSERT_TRUE(lines.Open(dir / "f.txt"));
  std::string joined;
  while (!lines.AtEnd()) joined += lines.ReadLine(DosTextFile::kWholeLine);
  DosTextFile text;
  ASSERT_TRUE(text.Open(dir / "f.txt"));
  std::string shown;
  for (std::string_view piece = text.ReadShown(); !piece.empty(); piece = text.ReadShown()) shown += piece;
  EXPECT_EQ(shown, joined);
  EXPECT_TRUE(text.ReadShown().empty());
}

INSTANTIATE_TEST_SUITE_P(Reader, DosTextTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(DosTextFile, WholeLineWithoutCut) {
  test::TempDir dir;
  test::WriteFile(dir / "art.ans", std::string(1000, 'a') + "\r\nb");
  DosTextFile file;
  ASSERT_TRUE(file.Open(dir / "art.ans"));
  EXPECT_EQ(file.ReadLine(DosTextFile::kWholeLine).size(), 1000u);
  EXPECT_EQ(file.ReadLine(DosTextFile::kWholeLine), "b");
}

TEST(DosTextFile, ALineLongerThanTheBufferIsShownInBoundedPieces) {
  test::TempDir dir;
  const std::string line = std::string(200'000, 'a') + "\r\n" + std::string(70'000, 'b') + "\r";
  test::WriteFile(dir / "art.ans", line + "\n\x1a" + "after");
  DosTextFile file;
  ASSERT_TRUE(file.Open(dir / "art.ans"));
  std::string shown;
  std::size_t largest = 0;
  for (std::string_view piece = file.ReadShown(); !piece.empty(); piece = file.ReadShown()) {
    largest = std::max(largest, piece.size());
    shown += piece;
  }
  EXPECT_EQ(shown, std::string(200'000, 'a') + std::string(70'000, 'b'));
  EXPECT_LE(largest, 64u * 1024);
}

TEST(DosTextFile, RewindStartsAgain) {
  test::TempDir dir;
  test::WriteFile(dir / "f", "a\r\nb\r\n");
  DosTextFile file;
  ASSERT_TRUE(file.Open(dir / "f"));
  EXPECT_EQ(file.ReadLine(), "a");
  file.Rewind();
  EXPECT_EQ(file.ReadLine(), "a");
  EXPECT_EQ(file.ReadLine(), "b");
}

// Only a regular file is read, after following links; the open never waits
// (a FIFO without a writer) and the stop names what stands there.
TEST(DosTextFile, WhatIsNoRegularFileDoesNotOpen) {
#if defined(_WIN32)
  GTEST_SKIP() << "POSIX FIFOs, devices and Unix sockets";
#else
  test::TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "zero");
  std::filesystem::create_symlink("fifo", dir / "link");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir / "socket").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const struct {
    const char* name;
    int error;
    const char* detail;
  } rows[] = {
      {"none", ENOENT, "No such file or directory (error 2)"},
      {"folder", EISDIR, "Is a directory (error 21)"},
      {"fifo", EINVAL, "a FIFO, not a regular file (error 22)"},
      {"link", EINVAL, "a FIFO, not a regular file (error 22)"},
      {"zero", EINVAL, "a character device, not a regular file (error 22)"},
      {"socket", ENXIO, "No such device or address (error 6)"},  // a socket is never opened at all
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    DosTextFile file;
    errno = 0;
    EXPECT_FALSE(file.Open(dir / row.name));
    EXPECT_EQ(errno, row.error);
    EXPECT_FALSE(file.is_open());
    try {
      file.OpenOrStop(dir / row.name);
      FAIL() << "no stop";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.message(), "cannot open " + (dir / row.name).string() + ": " + row.detail);
    }
  }
  ::close(listener);
#endif
}

TEST(DosTextFile, LineLengthBeyondTheCut) {
  test::TempDir dir;
  test::WriteFile(dir / "f", std::string(300'000, 'x') + "\r\n\r\nab");
  DosTextFile file;
  ASSERT_TRUE(file.Open(dir / "f"));
  std::size_t length = 0;
  EXPECT_EQ(file.ReadLine(kLineLimit, &length), std::string(255, 'x'));
  EXPECT_EQ(length, 300'000u);
  EXPECT_EQ(file.ReadLine(kLineLimit, &length), "");
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(file.ReadLine(kLineLimit, &length), "ab");
  EXPECT_EQ(length, 2u);
}

// The pieces of a file put together again, each line end written as the
// reader names it: the bytes come back whole and every line end is seen,
// also where a CR LF or a long line meets the end of the buffer.
std::string Reassembled(DosTextFile& file, std::size_t& largest) {
  std::string out;
  for (;;) {
    const DosTextFile::Piece piece = file.ReadPiece();
    largest = std::max(largest, piece.bytes.size());
    out.append(piece.bytes);
    switch (piece.end) {
      case DosTextFile::PieceEnd::kNone: break;
      case DosTextFile::PieceEnd::kCr: out += "<CR>"; break;
      case DosTextFile::PieceEnd::kCrLf: out += "<CRLF>"; break;
      case DosTextFile::PieceEnd::kEnd: return out;
    }
  }
}

TEST(DosTextFile, PiecesKeepEveryByteAndNameEachLineEnd) {
  const std::string big(200'000, 'b');
  const struct {
    const char* name;
    std::string bytes;
    std::string pieces;
  } rows[] = {
      {"Ends", "a\r\nb\rc\nd", "a<CRLF>b<CR>c\nd"},
      {"CtrlZ",
       "a\r\n\x1a"
       "b",
       "a<CRLF>"},
      {"CrLfAcrossBufferEnd", std::string(65535, 'z') + "\r\nq", std::string(65535, 'z') + "<CRLF>q"},
      {"CrAloneAtBufferEnd", std::string(65535, 'z') + "\rq", std::string(65535, 'z') + "<CR>q"},
      {"LongLine", big + "\r\n", big + "<CRLF>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::TempDir dir;
    test::WriteFile(dir / "f", row.bytes);
    DosTextFile file;
    ASSERT_TRUE(file.Open(dir / "f"));
    std::size_t largest = 0;
    EXPECT_EQ(Reassembled(file, largest), row.pieces);
    EXPECT_LE(largest, 64u * 1024);
    EXPECT_TRUE(file.AtEnd());
  }
}

// A text file beyond anything a board holds is refused at the open, and the
// stop names its size; one that grows past the bound while it is read stops
// there.
TEST(DosTextFile, LargerThanTheBoundIsRefused) {
  test::TempDir dir;
  test::WriteFile(dir / "MENU1.ANS", "");
  std::filesystem::resize_file(dir / "MENU1.ANS", kTextFileLimit + 1);
  DosTextFile file;
  errno = 0;
  EXPECT_FALSE(file.Open(dir / "MENU1.ANS"));
  EXPECT_EQ(errno, kTooLarge);
  try {
    file.OpenOrStop(dir / "MENU1.ANS");
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code(), EFBIG);
    EXPECT_EQ(stop.message(), "cannot open " + (dir / "MENU1.ANS").string() +
                                  ": the file is too large (67108865 bytes; a text file is read up to 64 MiB, a "
                                  "record file up to 65535 records) (error 27)");
  }
  std::filesystem::resize_file(dir / "MENU1.ANS", kTextFileLimit);
  ASSERT_TRUE(file.Open(dir / "MENU1.ANS"));
  std::filesystem::resize_file(dir / "MENU1.ANS", kTextFileLimit + 100);
  try {
    while (!file.ReadShown().empty()) {
    }
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code(), EFBIG);
  }
}

}  // namespace
}  // namespace talovex
