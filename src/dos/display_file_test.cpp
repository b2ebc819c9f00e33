#include "dos/display_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <set>
#include <string>

#include "base/exit_guard.hpp"
#include "base/stop.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& directory) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

// A page's worth of bytes that differ from one call to the next.
std::string Piece(int i) { return std::string(1000 + i % 7, static_cast<char>('A' + i % 26)) + "\r\n"; }

class DisplayDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(display);
    test::WriteFile(display / "MAIN10.ANS", kOld);
  }
  void ExpectOldFileOnly() {
    EXPECT_EQ(Names(display), std::set<std::string>{"MAIN10.ANS"});
    EXPECT_EQ(test::ReadFile(display / "MAIN10.ANS"), kOld);
  }

  const std::string kOld = "@MOREON@\r\nthe menu callers see";
  test::TempDir dir;
  fs::path display = dir / "DISPLAY";
};

TEST_F(DisplayDirectory, CommitReplacesTheFileWithEveryByte) {
  std::string expected;
  DisplayFile file;
  file.Create(display / "MAIN10.ANS");
  // Small pieces, then one larger than the buffer, then small ones again.
  for (int i = 0; i < 200; ++i) {
    const std::string piece = i == 100 ? std::string(200 * 1024, '\xDB') : Piece(i);
    file.Write(piece);
    expected += piece;
  }
  EXPECT_EQ(test::ReadFile(display / "MAIN10.ANS"), kOld) << "nothing shows before the commit";
  file.Commit();
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(test::ReadFile(display / "MAIN10.ANS"), expected);
  EXPECT_EQ(Names(display), std::set<std::string>{"MAIN10.ANS"});
}

TEST_F(DisplayDirectory, StopBeforeCommitLeavesTheOldFileAsItWas) {
  try {
    DisplayFile file;
    file.Create(display / "MAIN10.ANS");
    for (int i = 0; i < 100; ++i) file.Write(Piece(i));  // some of it reached the disk
    StopProgram(kCtrlCExitCode);
  } catch (const ProgramStop&) {
  }
  ExpectOldFileOnly();
}

TEST_F(DisplayDirectory, TheSignalsPendingFileIsTheTemporaryFile) {
  DisplayFile file;
  file.Create(display / "MAIN10.ANS");
  file.Write("x");
  EXPECT_EQ(Names(display).size(), 2u);
  exit_guard::RemovePendingFile();  // what the signal handler does
  ExpectOldFileOnly();
}

TEST_F(DisplayDirectory, ReplacesTheFileThatDiffersOnlyInCase) {
  fs::rename(display / "MAIN10.ANS", display / "main10.ans");
  DisplayFile file;
  file.Create(dir / "display/MAIN10.ANS");
  EXPECT_EQ(file.path(), display / "main10.ans");
  file.Write("new");
  file.Commit();
  EXPECT_EQ(Names(display), std::set<std::string>{"main10.ans"});
  EXPECT_EQ(test::ReadFile(display / "main10.ans"), "new");
}

// A level line goes into the name: any name the directory takes is written,
// the longest too, though its temporary file cannot carry all of it.
TEST_F(DisplayDirectory, LongestNameIsWritten) {
  const std::string name = "MAIN" + std::string(247, '9') + ".ANS";
  ASSERT_EQ(name.size(), 255u);
  DisplayFile file;
  file.Create(display / name);
  file.Write("long");
  file.Commit();
  EXPECT_EQ(Names(display), (std::set<std::string>{"MAIN10.ANS", name}));
  EXPECT_EQ(test::ReadFile(display / name), "long");
}

// Names that can never be replaced are refused before the menu is built.
TEST_F(DisplayDirectory, NameThatCannotBeAFileIsRefusedAtOnce) {
  fs::create_directory(display / "MAIN20.ANS");
  const struct {
    std::string name;
    int error;
    const char* text;
  } rows[] = {
      {"MAIN" + std::string(248, '9') + ".ANS", ENAMETOOLONG, "File name too long (error 36)"},
      {"MAIN20.ANS", EISDIR, "Is a directory (error 21)"},
  };
  for (const auto& row : rows) {
    DisplayFile file;
    try {
      file.Create(display / row.name);
      FAIL() << "no stop";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.exit_code(), row.error);
      EXPECT_EQ(stop.message(), "talovex: cannot create " + (display / row.name).string() + ": " + row.text);
    }
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(Names(display), (std::set<std::string>{"MAIN10.ANS", "MAIN20.ANS"}));
  }
}

TEST_F(DisplayDirectory, ModeOfTheReplacedFileIsKept) {
  fs::permissions(display / "MAIN10.ANS", fs::perms(0640));
  const mode_t mask = ::umask(022);
  for (const char* name : {"MAIN10.ANS", "MAIN20.ANS"}) {
    DisplayFile file;
    file.Create(display / name);
    file.Commit();
  }
  ::umask(mask);
  EXPECT_EQ(ModeOf(display / "MAIN10.ANS"), 0640u);
  EXPECT_EQ(ModeOf(display / "MAIN20.ANS"), 0644u);
}

TEST(DisplayFile, MissingDirectoryIsTheIoErrorStopNamingTheFile) {
  test::TempDir dir;
  DisplayFile file;
  try {
    file.Create(dir / "DISPLAY/MAIN10.ANS");
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code(), ENOENT);
    EXPECT_EQ(stop.message(), "talovex: cannot create " + (dir / "DISPLAY/MAIN10.ANS").string() +
                                  ": No such file or directory (error 2)");
  }
  EXPECT_FALSE(file.is_open());
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

using test::ChildStop;
using test::InChild;

TEST_F(DisplayDirectory, WriteFailureMidwayLeavesTheOldFile) {
  // A file size limit fails a write the way a full disk does.
  const ChildStop stop = InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100 * 1024, 100 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    DisplayFile file;
    file.Create(display / "MAIN10.ANS");
    for (int i = 0; i < 300; ++i) file.Write(Piece(i));
    file.Commit();
  });
  EXPECT_EQ(stop.exit_code, EFBIG);
  EXPECT_EQ(stop.message, "talovex: cannot write " + (display / "MAIN10.ANS").string() + ": File too large (error 27)");
  ExpectOldFileOnly();
}

TEST_F(DisplayDirectory, ReadOnlyDirectoryIsRefused) {
  // Root writes through permission bits, so the attempt is made as nobody.
  fs::permissions(dir.path(), fs::perms(0755));
  fs::permissions(display, fs::perms(0555));
  const ChildStop stop = InChild([&] {
    if (!test::BecomeNobodyIfRoot()) ::_exit(100);
    DisplayFile file;
    file.Create(display / "MAIN10.ANS");
  });
  fs::permissions(display, fs::perms(0755));
  ASSERT_NE(stop.exit_code, 100) << "cannot become nobody";
  EXPECT_EQ(stop.exit_code, EACCES);
  EXPECT_EQ(stop.message,
            "talovex: cannot create " + (display / "MAIN10.ANS").string() + ": Permission denied (error 13)");
  ExpectOldFileOnly();
}

}  // namespace
}  // namespace talovex
