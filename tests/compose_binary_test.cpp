// The real binary building a whole BBS unattended with /r, and stopping
// cleanly when the BBS's files fail it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "menus/records.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kDisplayFiles = {
    "MAIN10.ANS", "MAINALL.ANS", "Door10.ANS",   "DoorALL.ANS", "DoorBull.ANS", "SYSOPALL.ANS",
    "FILE10.ANS", "FILEALL.ANS", "Bulletin.ANS", "MESS10.ANS",  "MESSALL.ANS",  "Quest10.ANS",
    "MSG10.ANS",  "MSGALL.ANS",  "DIRS10.ANS",   "DIRSALL.ANS",
};

std::string Record(const RecordLayout& layout, std::string_view name) {
  return EncodeRecord(layout, {.Description = std::string(name)});
}

class ComposeBinary : public ::testing::Test {
 protected:
  ComposeBinary() {
    // The BBS home relative to the current directory, in DOS form.
    test::WriteFile(dir / "TALOVEX.CFG", "bbs\\\r\nBinary BBS\r\n10\r\n\r\n");
    for (int style = 1; style <= 4; ++style)
      test::WriteFile(dir / ("MENU" + std::to_string(style) + ".ANS"), "\x1b[0m\x1b[2JMENU" + std::to_string(style));
    for (const char* name : {"MAIN.MNU", "MESSAGE.MNU", "Files.MNU", "Sysop.MNU"})
      test::WriteFile(dir / "bbs/NWORK" / name, "header\r\nA,Entry,0\r\nB,Higher,10\r\n");
    test::WriteFile(dir / "bbs/NWORK/Doors.MNU", "header\r\n1,Chess,CHESS.BAT,0\r\n");
    test::WriteFile(dir / "bbs/NWORK/DoorBull.MNU", "header\r\nNews\r\n");
    test::WriteFile(dir / "bbs/NWORK/Bulletin.MNU", "header\r\nNews\r\n");
    test::WriteFile(dir / "bbs/NWORK/Question.MNU", "header\r\nNew users,0\r\n");
    test::WriteFile(dir / "bbs/MWORK/MCONF.DAT", Record(kConferenceRecord, "General"));
    test::WriteFile(dir / "bbs/MWORK/FAREA.DAT", Record(kFileAreaRecord, "Uploads"));
    fs::create_directories(dir / "bbs/DISPLAY");
  }

  test::ProcessResult Run() {
    return test::RunBinary({test::TalovexBinary(), "/r"}, {.cwd = dir.path(), .stdout_path = "/dev/null"});
  }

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
  std::vector<std::string> expected = kDisplayFiles;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST_F(ComposeBinary, TruncatedFileAreasStopWithoutTouchingTheirMenu) {
  ASSERT_EQ(Run().exit_code, 0);
  const auto before = Display();
  test::WriteFile(dir / "bbs/MWORK/FAREA.DAT", Record(kFileAreaRecord, "Uploads") + std::string(100, '\0'));
  test::WriteFile(dir / "bbs/NWORK/MAIN.MNU", "header\r\nA,Changed,0\r\n");
  const test::ProcessResult run = Run();
  EXPECT_EQ(run.exit_code, EIO);
  EXPECT_NE(run.err.find("FAREA.DAT"), std::string::npos) << run.err;
  const auto after = Display();
  // The kinds before it were rebuilt; the file area menus stay as they were,
  // and nothing half-written is left behind.
  EXPECT_NE(after.at("MAIN10.ANS"), before.at("MAIN10.ANS"));
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.at("DIRS10.ANS"), before.at("DIRS10.ANS"));
  EXPECT_EQ(after.at("DIRSALL.ANS"), before.at("DIRSALL.ANS"));
}

TEST_F(ComposeBinary, BadLevelLineStopsBeforeAnyFileIsWritten) {
  test::WriteFile(dir / "TALOVEX.CFG", "bbs\\\r\nBinary BBS\r\n..\\..\\x\r\n");
  const test::ProcessResult run = Run();
  EXPECT_EQ(run.exit_code, EINVAL);
  EXPECT_NE(run.err.find("configuration line \"..\\..\\x\""), std::string::npos) << run.err;
  EXPECT_TRUE(Display().empty());
}

}  // namespace
}  // namespace talovex
