// The real binary building a whole BBS unattended with /r, and stopping
// cleanly when the BBS's files fail it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "menus/menu_kind.hpp"
#include "menus/records.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// What one run over the fixture's board leaves in DISPLAY: its level lines are 10 and an empty
// one, which gives the ALL files. The spelling counts, because names are compared byte by byte and
// NotAFileInput picks a kind by its prefix: "MSG" takes MSG10.ANS and MSGALL.ANS but not
// MESS10.ANS.
const std::vector<std::string> kDisplayFiles = {
    "MAIN10.ANS", "MAINALL.ANS", "Door10.ANS",   "DoorALL.ANS", "DoorBull.ANS", "SYSOPALL.ANS",
    "FILE10.ANS", "FILEALL.ANS", "Bulletin.ANS", "MESS10.ANS",  "MESSALL.ANS",  "Quest10.ANS",
    "MSG10.ANS",  "MSGALL.ANS",  "DIRS10.ANS",   "DIRSALL.ANS",
};

// Fills the description alone; the other fields keep their defaults. The layout decides where the
// text lands, so the same call makes conference and file area records.
std::string Record(const RecordLayout& layout, std::string_view name) {
  return EncodeRecord(layout, {.Description = std::string(name)});
}

// Each test gets its own small board, complete enough that an unchanged run succeeds. A test
// spoils one input, calls Run() and compares Display() with what should be there. Tests that need
// older display files to compare with must run once before spoiling anything.
class ComposeBinary : public ::testing::Test {
 protected:
  ComposeBinary() {
    // The BBS home relative to the current directory, in DOS form.
    test::WriteFile(dir / "TALOVEX.CFG", "bbs\\\r\nBinary BBS\r\n10\r\n\r\n");
    // The reset and clear at the start are the same bytes that BuildsEveryDisplayFile looks for
    // after @MOREON@, so keep the two in step.
    for (const int style : kAllLayoutStyles)
      test::WriteFile(dir / ("MENU" + std::to_string(style) + ".ANS"), "\x1b[0m\x1b[2JMENU" + std::to_string(style));
    for (const char* name : {"MAIN.MNU", "MESSAGE.MNU", "Files.MNU", "Sysop.MNU"})
      test::WriteFile(dir / "bbs/NWORK" / name, "header\r\nA,Entry,0\r\nB,Higher,10\r\n");
    test::WriteFile(dir / "bbs/NWORK/Doors.MNU", "header\r\n1,Chess,CHESS.BAT,0\r\n");
    test::WriteFile(dir / "bbs/NWORK/DoorBull.MNU", "header\r\nNews\r\n");
    test::WriteFile(dir / "bbs/NWORK/Bulletin.MNU", "header\r\nNews\r\n");
    test::WriteFile(dir / "bbs/NWORK/Question.MNU", "header\r\nNew users,0\r\n");
    test::WriteFile(dir / "bbs/MWORK/MCONF.DAT", Record(kConferenceRecord, "General"));
    test::WriteFile(dir / "bbs/MWORK/FAREA.DAT", Record(kFileAreaRecord, "Uploads"));
    // A run does not make this folder itself: without it the run ends with ENOENT, as
    // NamesInMessagesShowTheirControlBytes expects.
    fs::create_directories(dir / "bbs/DISPLAY");
  }

  // The current directory must be the board's folder, since the configuration names the BBS home
  // relative to it and the expected messages have paths that start with "./".
  test::ProcessResult Run() {
    return test::RunBinary({test::TalovexBinary(), "/r"}, {.cwd = dir.path(), .stdout_path = "/dev/null"});
  }

  // Reads the folder anew at each call, so a result kept from before a second run is a snapshot to
  // compare with. Temporary files would be listed too.
  std::map<std::string, std::string> Display() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir / "bbs/DISPLAY"))
      files[entry.path().filename().string()] = test::ReadFile(entry.path());
    return files;
  }

  test::TempDir dir;
};

TEST_F(ComposeBinary, BuildsEveryDisplayFile) {
  const test::ProcessResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto files = Display();
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) {
    names.push_back(name);
    EXPECT_TRUE(bytes.starts_with("@MOREON@\r\n\x1b[0m\x1b[2J")) << name;
    EXPECT_TRUE(bytes.ends_with("\x1b[21;1H\x1b[0m")) << name;
  }
  // The map hands out its names in byte order, capitals before small letters (DIRSALL.ANS before
  // Door10.ANS), so the list is sorted the same way. Equality then rules out both a missing file
  // and an extra one.
  std::vector<std::string> expected = kDisplayFiles;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST_F(ComposeBinary, TruncatedFileAreasStopWithoutTouchingTheirMenu) {
  ASSERT_EQ(Run().exit_code, 0);
  const auto before = Display();
  // One whole record and then 100 bytes that are too few for a second.
  test::WriteFile(dir / "bbs/MWORK/FAREA.DAT", Record(kFileAreaRecord, "Uploads") + std::string(100, '\0'));
  // Without a changed entry, a rebuilt MAIN10.ANS could have the same bytes as before, and the
  // comparison below could not tell that it was rebuilt.
  test::WriteFile(dir / "bbs/NWORK/MAIN.MNU", "header\r\nA,Changed,0\r\n");
  const test::ProcessResult run = Run();
  EXPECT_EQ(run.exit_code, EIO);
  EXPECT_NE(run.err.find("FAREA.DAT"), std::string::npos) << run.err;
  const auto after = Display();
  // The kinds before it were rebuilt; the file area menus stay as they were,
  // and nothing half-written is left behind.
  EXPECT_NE(after.at("MAIN10.ANS"), before.at("MAIN10.ANS"));
  // An equal count means that no temporary file was added to the folder.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.at("DIRS10.ANS"), before.at("DIRS10.ANS"));
  EXPECT_EQ(after.at("DIRSALL.ANS"), before.at("DIRSALL.ANS"));
}

TEST_F(ComposeBinary, BadLevelLineStopsBeforeAnyFileIsWritten) {
  // The level line becomes part of each file name, as 10 does in MAIN10.ANS, so this one would
  // bring path separators and parent folders into it.
  test::WriteFile(dir / "TALOVEX.CFG", "bbs\\\r\nBinary BBS\r\n..\\..\\x\r\n");
  const test::ProcessResult run = Run();
  EXPECT_EQ(run.exit_code, EINVAL);
  EXPECT_NE(run.err.find("configuration line \"..\\..\\x\""), std::string::npos) << run.err;
  EXPECT_TRUE(Display().empty());
}

// A level line with a control byte would put it into a file name, and the
// message that says so must not pass it to the terminal.
TEST_F(ComposeBinary, LevelLineWithAnEscapeStopsWithTheByteShown) {
  // ESC ] 0 ; starts a sequence that sets a terminal's title, and \a ends it. The good level after
  // it must not get any files either.
  test::WriteFile(dir / "TALOVEX.CFG", "bbs\\\r\nBinary BBS\r\n1\x1b]0;owned\a\r\n10\r\n");
  const test::ProcessResult run = Run();
  EXPECT_EQ(run.exit_code, EINVAL);
  EXPECT_EQ(run.err,
            "talovex: cannot create display file for the configuration line \"1\\x1B]0;owned\\x07\": not a "
            "file name (error 22)\n");
  EXPECT_TRUE(Display().empty());
}

TEST_F(ComposeBinary, NamesInMessagesShowTheirControlBytes) {
  fs::rename(dir / "bbs", dir / "b\x1b[2Jb");
  // Works only while the folder is empty, so it has to come before any run.
  fs::remove(dir / "b\x1b[2Jb/DISPLAY");
  test::WriteFile(dir / "TALOVEX.CFG", "b\x1b[2Jb\r\nBinary BBS\r\n10\r\n");
  const test::ProcessResult run = Run();
  EXPECT_EQ(run.exit_code, ENOENT);
  EXPECT_EQ(
      run.err,
      "talovex: cannot create ./b\\x1B[2Jb/DISPLAY/MAIN10.ANS: the folder ./b\\x1B[2Jb/DISPLAY is not there (make "
      "it: the BBS shows its menus from it) (error 2)\n");
}

TEST_F(ComposeBinary, LinkAtADisplayNameIsReplacedAndItsTargetLeftAlone) {
  const fs::path target = dir / "program";
  test::WriteFile(target, "#!/bin/sh\n");
  ::chmod(target.c_str(), 04755);
  fs::create_symlink(target, dir / "bbs/DISPLAY/MAIN10.ANS");
  const test::ProcessResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const fs::path replaced = dir / "bbs/DISPLAY/MAIN10.ANS";
  EXPECT_FALSE(fs::is_symlink(replaced));
  EXPECT_TRUE(test::ReadFile(replaced).starts_with("@MOREON@\r\n"));
  // The mask can be read only by setting it, so the next call puts it back at once. The program
  // inherits it: with 022 the new file has mode 0644, with 077 it has 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat(replaced.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644 & ~mask);
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 04755u);
  EXPECT_EQ(test::ReadFile(target), "#!/bin/sh\n");
}

// Something other than a regular file where talovex reads one: a FIFO would
// hold the open for ever and /dev/zero would feed the run without end. Each
// is one line on standard error, and the run goes on or stops as it would
// for a missing file.
struct NotAFile {
  // Also the end of the test's name, so it must be unique and hold only letters and digits.
  const char* name;
  std::vector<std::string> paths;  // each replaced by the same
  bool fifo;                       // or a link to /dev/zero
  int exit_code;
  std::string message;  // its start: the path is the one of the first file
  std::string missing;  // display files not written, by prefix; "*" for all
};

// GoogleTest finds this by argument type and prints the name in place of the struct's raw bytes.
void PrintTo(const NotAFile& c, std::ostream* os) { *os << c.name; }

// ComposeBinary is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class NotAFileInput : public ComposeBinary, public ::testing::WithParamInterface<NotAFile> {};

TEST_P(NotAFileInput, EndsWithItsLine) {
  const NotAFile& c = GetParam();
  for (const std::string& path : c.paths) {
    fs::remove(dir / path);
    if (c.fifo) {
      ASSERT_EQ(::mkfifo((dir / path).c_str(), 0644), 0);
    } else {
      fs::create_symlink("/dev/zero", dir / path);
    }
  }
  // A hang would end by the alarm, with 142. No key can come from /dev/null,
  // so the error screens do not wait.
  const test::ProcessResult run = test::RunBinary(
      {test::TalovexBinary(), "/r"},
      {.cwd = dir.path(), .stdin_path = "/dev/null", .stdout_path = "/dev/null", .timeout_seconds = 20});
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  EXPECT_TRUE(run.err.starts_with(c.message)) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  for (const std::string& name : kDisplayFiles) {
    const bool expected = c.missing != "*" && !name.starts_with(c.missing);
    EXPECT_EQ(Display().contains(name), expected) << name;
  }
  // The check says it as talovex does, and does not hang either.
  const test::ProcessResult check =
      test::RunBinary({TALOVEX_PREVIEW_BINARY, "--check", "."}, {.cwd = dir.path(), .timeout_seconds = 20});
  EXPECT_EQ(check.exit_code, 1) << check.err;
  const std::string kind = c.fifo ? "a FIFO" : "a character device";
  EXPECT_NE(check.out.find(c.paths.front() + ": error: cannot be read (" + kind + ", not a regular file)"),
            std::string::npos)
      << check.out;
}

const std::string kFifoLine = ": a FIFO, not a regular file";
const std::string kDeviceLine = ": a character device, not a regular file";
// What the run goes on without, and what the sysop does about it.
std::string NotBuilt(const std::string& menu) {
  return "; the " + menu + " is not built, as for a missing file (put a regular file in its place)";
}
const std::string kNoConfiguration = "; halting as without a configuration (put a regular file in its place)";

INSTANTIATE_TEST_SUITE_P(
    Each, NotAFileInput,
    ::testing::Values(
        NotAFile{"ConfigurationFifo",
                 {"TALOVEX.CFG"},
                 true,
                 0,
                 "talovex: cannot open ./TALOVEX.CFG" + kFifoLine + kNoConfiguration + "\n",
                 "*"},
        NotAFile{"ConfigurationDevice",
                 {"TALOVEX.CFG"},
                 false,
                 0,
                 "talovex: cannot open ./TALOVEX.CFG" + kDeviceLine + kNoConfiguration + "\n",
                 "*"},
        NotAFile{"SourceFifo",
                 {"bbs/NWORK/MAIN.MNU"},
                 true,
                 0,
                 "talovex: cannot open ./bbs/NWORK/MAIN.MNU" + kFifoLine + NotBuilt("Main Menu") + "\n",
                 "MAIN"},
        NotAFile{"SourceDevice",
                 {"bbs/NWORK/MAIN.MNU"},
                 false,
                 0,
                 "talovex: cannot open ./bbs/NWORK/MAIN.MNU" + kDeviceLine + NotBuilt("Main Menu") + "\n",
                 "MAIN"},
        NotAFile{"RecordsFifo",
                 {"bbs/MWORK/MCONF.DAT"},
                 true,
                 0,
                 "talovex: cannot open ./bbs/MWORK/MCONF.DAT" + kFifoLine + NotBuilt("Conference List Menu") + "\n",
                 "MSG"},
        NotAFile{"RecordsDevice",
                 {"bbs/MWORK/MCONF.DAT"},
                 false,
                 0,
                 "talovex: cannot open ./bbs/MWORK/MCONF.DAT" + kDeviceLine + NotBuilt("Conference List Menu") + "\n",
                 "MSG"},
        NotAFile{
            "TemplatesFifo", {"MENU1.ANS", "MENU2.ANS", "MENU3.ANS"}, true, EINVAL, "talovex: cannot open ./MENU", "*"},
        NotAFile{"TemplatesDevice",
                 {"MENU1.ANS", "MENU2.ANS", "MENU3.ANS"},
                 false,
                 EINVAL,
                 "talovex: cannot open ./MENU",
                 "*"}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace talovex
