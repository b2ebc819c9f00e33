#include "dos/display_file.hpp"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/stop.hpp"
#include "os/exit_guard.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

#if !defined(_WIN32)
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}
#endif

// A page's worth of bytes that differ from one call to the next.
std::string Piece(int i) { return std::string(1000 + i % 7, static_cast<char>('A' + i % 26)) + "\r\n"; }

class DisplayDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(display);
    test::WriteFile(display / "MAIN10.ANS", kOld);
  }
  void ExpectOldFileOnly() {
    EXPECT_EQ(test::NamesIn(display), std::set<std::string>{"MAIN10.ANS"});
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
  EXPECT_EQ(test::NamesIn(display), std::set<std::string>{"MAIN10.ANS"});
}

// Files committed for later are in place, each whole, once the commits are
// synced, and those still waiting when the object goes are put in place too.
TEST_F(DisplayDirectory, CommitsForLaterArePutInPlaceInOrder) {
  const std::vector<std::string> names = {"MAIN10.ANS", "MAIN20.ANS", "MAIN30.ANS",
                                          "MAIN40.ANS", "MAIN50.ANS", "MAIN60.ANS"};
  {
    DisplayFile file;
    for (std::size_t i = 0; i < names.size(); ++i) {
      file.Create(display / names[i]);
      file.Write(Piece(static_cast<int>(i)));
      file.CommitLater();
    }
    file.SyncCommits();
    for (std::size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(test::ReadFile(display / names[i]), Piece(static_cast<int>(i))) << names[i];
    file.Create(display / "MAIN10.ANS");
    file.Write("last");
    file.CommitLater();
  }
  EXPECT_EQ(test::ReadFile(display / "MAIN10.ANS"), "last");
  EXPECT_EQ(test::NamesIn(display).size(), names.size());
}

// A file that cannot be put in place stops the run at the next call, naming
// it; what was committed after it never replaces anything, and no temporary
// file stays.
TEST_F(DisplayDirectory, FailedCommitForLaterStopsAndKeepsTheFilesAfterIt) {
  test::WriteFile(display / "MAIN20.ANS", kOld);
  try {
    DisplayFile file;
    file.Create(display / "MAIN10.ANS");
    file.Write("new 10");
    // The name is a folder with something in it by the time of the rename.
    fs::remove(display / "MAIN10.ANS");
    fs::create_directories(display / "MAIN10.ANS" / "in the way");
    file.CommitLater();
    file.Create(display / "MAIN20.ANS");
    file.Write("new 20");
    file.CommitLater();
    file.SyncCommits();
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_NE(stop.message().find("cannot replace " + (display / "MAIN10.ANS").string()), std::string::npos)
        << stop.message();
  }
  EXPECT_EQ(test::NamesIn(display), (std::set<std::string>{"MAIN10.ANS", "MAIN20.ANS"}));
  EXPECT_EQ(test::ReadFile(display / "MAIN20.ANS"), kOld);
  EXPECT_EQ(exit_guard::PendingFileCount(), 0u);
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
  if (test::kWindows) GTEST_SKIP() << "Windows has no fork: a signal handler's way out is taken in a child (InChild)";
  // What a signal handler does, in a process of its own: it is the end.
  const test::ChildStop child = test::InChild([&] {
    DisplayFile file;
    file.Create(display / "MAIN10.ANS");
    file.Write("x");
    if (test::NamesIn(display).size() != 2u || exit_guard::PendingFileCount() != 1u) ::_exit(100);
    exit_guard::RemovePendingFiles();
    ::_exit(0);
  });
  EXPECT_EQ(child.exit_code, 0);
  ExpectOldFileOnly();
}

TEST_F(DisplayDirectory, ReplacesTheFileThatDiffersOnlyInCase) {
  if (test::kWindows)
    GTEST_SKIP() << "Windows' file names are case-blind: a name that differs only in case is the same file";
  fs::rename(display / "MAIN10.ANS", display / "main10.ans");
  DisplayFile file;
  file.Create(dir / "display/MAIN10.ANS");
  EXPECT_EQ(file.path(), display / "main10.ans");
  file.Write("new");
  file.Commit();
  EXPECT_EQ(test::NamesIn(display), std::set<std::string>{"main10.ans"});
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
  EXPECT_EQ(test::NamesIn(display), (std::set<std::string>{"MAIN10.ANS", name}));
  EXPECT_EQ(test::ReadFile(display / name), "long");
}

// Names that can never be replaced are refused before the menu is built.
TEST_F(DisplayDirectory, NameThatCannotBeAFileIsRefusedAtOnce) {
  fs::create_directory(display / "MAIN20.ANS");
  const struct {
    std::string name;
    int error;
    std::string text;
  } rows[] = {
      {"MAIN" + std::string(248, '9') + ".ANS", ENAMETOOLONG,
       "File name too long (error " + std::to_string(ENAMETOOLONG) + ")"},
      {"MAIN20.ANS", EISDIR, "Is a directory (error 21)"},
  };
  for (const auto& row : rows) {
    DisplayFile file;
    try {
      file.Create(display / row.name);
      FAIL() << "no stop";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.exit_code(), row.error);
      EXPECT_EQ(stop.message(), "cannot create " + (display / row.name).string() + ": " + row.text);
    }
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(test::NamesIn(display), (std::set<std::string>{"MAIN10.ANS", "MAIN20.ANS"}));
  }
}

// The mode of what stands at the name (not of what a link there points to),
// without the bits that make a program of a file.
TEST_F(DisplayDirectory, ModeOfTheReplacedFileIsKeptWithoutSpecialBits) {
#if defined(_WIN32)
  GTEST_SKIP() << "POSIX file modes and the umask";
#else
  const fs::path elsewhere = dir / "elsewhere";
  test::WriteFile(elsewhere, "the link's target");
  ::chmod(elsewhere.c_str(), 04755);
  const struct {
    const char* name;
    mode_t old_mode;  // 0: no file there; 1: a link to `elsewhere`
    mode_t umask;
    mode_t expected;
  } rows[] = {
      {"MAIN10.ANS", 0640, 022, 0640},  {"MAIN20.ANS", 0, 022, 0644},     {"MAIN30.ANS", 0, 027, 0640},
      {"MAIN40.ANS", 04755, 022, 0755}, {"MAIN50.ANS", 03777, 022, 0777}, {"MAIN60.ANS", 1, 022, 0644},
      {"MAIN70.ANS", 1, 077, 0600},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path path = display / row.name;
    if (row.old_mode == 1) {
      fs::create_symlink(elsewhere, path);
    } else if (row.old_mode != 0) {
      test::WriteFile(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), row.old_mode), 0);
    }
    const mode_t mask = ::umask(row.umask);
    DisplayFile file;
    file.Create(path);
    file.Write("new");
    file.Commit();
    ::umask(mask);
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(test::ReadFile(path), "new");
    EXPECT_EQ(ModeOf(path), row.expected);
  }
  EXPECT_EQ(test::ReadFile(elsewhere), "the link's target");
  EXPECT_EQ(ModeOf(elsewhere), 04755u);
#endif
}

TEST_F(DisplayDirectory, SyncOfTheCommitsNeedsTheirDirectory) {
  if (test::kWindows) GTEST_SKIP() << "Windows has no folder sync";
  DisplayFile file;
  file.SyncCommits();  // nothing committed: nothing to sync
  file.Create(display / "MAIN10.ANS");
  file.Commit();
  file.SyncCommits();
  file.Create(display / "MAIN20.ANS");
  file.Commit();
  fs::rename(display, dir / "moved");
  try {
    file.SyncCommits();
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code(), ENOENT);
    EXPECT_EQ(stop.message(),
              "cannot sync the directory " + display.string() + ": No such file or directory (error 2)");
  }
}

// Files committed into one folder are made to last before the next folder's:
// the earlier folder is synced when the commits go on in another, not lost.
TEST_F(DisplayDirectory, AFolderChangeSyncsTheEarlierFolder) {
  if (test::kWindows) GTEST_SKIP() << "Windows has no folder sync";
  const fs::path other = dir / "OTHER";
  fs::create_directories(other);
  DisplayFile file;
  file.Create(display / "MAIN10.ANS");
  file.Commit();
  // The earlier folder's sync is the first thing the next commit needs: with
  // the folder gone it cannot be made, and the run stops before the file
  // in the other folder replaces anything.
  fs::rename(display, dir / "moved");
  file.Create(other / "MAIN20.ANS");
  file.Write(Piece(1));
  try {
    file.Commit();
    FAIL() << "the earlier folder was not synced";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.message(),
              "cannot sync the directory " + display.string() + ": No such file or directory (error 2)");
  }
  EXPECT_FALSE(fs::exists(other / "MAIN20.ANS"));
}

TEST(DisplayFile, MissingDirectoryIsTheIoErrorStopNamingTheFile) {
  test::TempDir dir;
  DisplayFile file;
  try {
    file.Create(dir / "DISPLAY/MAIN10.ANS");
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code(), ENOENT);
    EXPECT_EQ(stop.message(),
              "cannot create " + (dir / "DISPLAY" / "MAIN10.ANS").string() + ": No such file or directory (error 2)");
  }
  EXPECT_FALSE(file.is_open());
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

using test::ChildStop;
using test::InChild;

TEST_F(DisplayDirectory, WriteFailureMidwayLeavesTheOldFile) {
  // A file size limit fails a write the way a full disk does.
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no fork and no RLIMIT_FSIZE: the limit is set in a child (InChild)";
#else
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
  EXPECT_EQ(stop.message, "cannot write " + (display / "MAIN10.ANS").string() + ": File too large (error 27)");
  ExpectOldFileOnly();
#endif
}

TEST_F(DisplayDirectory, ReadOnlyDirectoryIsRefused) {
  if (test::kWindows) GTEST_SKIP() << "POSIX folder rights, tried as the user nobody in a forked child (InChild)";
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
  EXPECT_EQ(stop.message, "cannot create " + (display / "MAIN10.ANS").string() + ": Permission denied (error 13)");
  ExpectOldFileOnly();
}

// A folder's owner says who writes into it on POSIX; on Windows its access
// list does, and chown means nothing there.
TEST(FolderWriteMend, NamesTheSystemsWayOfGivingTheRight) {
  EXPECT_EQ(GiveFolderMend("it", "bbs", "bbs/DISPLAY"),
            test::kWindows ? "give bbs the right to write into it (its Security properties)"
                           : "give it to bbs (chown bbs bbs/DISPLAY)");
}

}  // namespace
}  // namespace talovex
