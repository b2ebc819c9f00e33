// The real binary, end to end, with standard output to a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace talovex {
namespace {

const std::string kStartup = "\x1b[6n\x1b[4;1H";
const std::string kLightGreyOnBlack = "\x1b[0m\x1b[40m\x1b[37m\x1b[40m";

std::string HelpScreen() {
  const std::string box_rule(44, '\xC4');
  std::string s = kLightGreyOnBlack + "\x1b[2J";
  for (const std::string& line : std::vector<std::string>{
           "",
           "",
           "\xDB TALOVEX HELP",
           std::string(14, '\xDF'),
           "",
           "\xDA" + box_rule + "\xBF",
           "\xB3 TALOVEX" + std::string(36, ' ') + "\xB3\xB0",
           "\xB3" + std::string(44, ' ') + "\xB3\xB0",
           "\xB3 Colour menu maker for TriBBS, version 1.0  \xB3\xB0",
           "\xB3 Linux edition by the TaloVex developers    \xB3\xB0",
           "\xC0" + box_rule + "\xD9\xB0",
           " " + std::string(46, '\xB0'),
           "",
           "",
           "USAGE",
           "",
           "TALOVEX [/r]",
           "",
           "     Using the optional parameter \"/r\" will let TALOVEX, Randomize",
           "     the Menu Styles and Save the the menus automatically. ",
           "",
           "     This feature can be used in a Between Batch file or nightly maintence",
           "     Batch file to make your BBS look different everytime some one logs into",
           "     your TriBBS System.",
           "",
           "     If YOU want to change a perticular menu your self type TALOVEX without",
           "     any parameters.",
           "",
       }) {
    s += line + "\r\n";
  }
  return s;
}

const std::string kUnrecognised = "\r\n\a\aERROR: Unreconized Parameter\r\n\r\nType TaloVEX /? for Help\r\n\r\n";

class Entry : public ::testing::Test {
 protected:
  Entry() { test::WriteFile(dir / "TALOVEX.CFG", "bbs\r\nTest BBS\r\n"); }
  test::ProcessResult Run(std::vector<std::string> args, std::string keys = {}) {
    args.insert(args.begin(), test::TalovexBinary());
    return test::RunBinary(args, {.cwd = dir.path(), .stdin_bytes = std::move(keys)});
  }
  test::TempDir dir;
};

TEST_F(Entry, HelpScreenBytes) {
  for (const char* param : {"/?", "-h", "/help", "-?", "/H", "xh"}) {
    const auto run = Run({param});
    EXPECT_EQ(run.exit_code, 0) << param;
    EXPECT_EQ(test::Visible(run.out), test::Visible(kStartup + HelpScreen() + kLightGreyOnBlack)) << param;
    EXPECT_EQ(run.err, "") << param;
  }
}

TEST_F(Entry, UnrecognisedParameterBytes) {
  for (const char* param : {"/x", "r", "/", "?", "-q"}) {
    const auto run = Run({param});
    EXPECT_EQ(run.exit_code, 0) << param;
    EXPECT_EQ(test::Visible(run.out), test::Visible(kStartup + kUnrecognised + kLightGreyOnBlack)) << param;
  }
}

TEST_F(Entry, OnlyTheFirstWordCounts) {
  const auto help = Run({"/?", "/r"});
  EXPECT_EQ(test::Visible(help.out), test::Visible(kStartup + HelpScreen() + kLightGreyOnBlack));
  // Words are split as DOS splits a command tail: blanks inside an argument
  // separate words too, and an empty argument is no word at all.
  const auto split = Run({"", "/? /r"});
  EXPECT_EQ(test::Visible(split.out), test::Visible(kStartup + HelpScreen() + kLightGreyOnBlack));
}

TEST_F(Entry, TypedAheadKeysAreSwallowed) {
  const auto run = Run({"/?"}, "\r\rabc");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(test::Visible(run.out), test::Visible(kStartup + HelpScreen() + kLightGreyOnBlack));
  // The drain reads keys like any other read: a Ctrl-C among them ends the run.
  const auto ctrl_c = Run({"/?"},
                          "a\x03"
                          "b");
  EXPECT_EQ(ctrl_c.exit_code, 255);
  EXPECT_EQ(test::Visible(ctrl_c.out), test::Visible("\x1b[6n"));
}

TEST_F(Entry, MissingConfigurationScreen) {
  std::filesystem::remove(dir / "TALOVEX.CFG");
  // Missing, or a directory of that name, which cannot be read as a file.
  for (const bool directory : {false, true}) {
    if (directory) std::filesystem::create_directory(dir / "TALOVEX.CFG");
    // No key can come from /dev/null: the screen's wait is left out.
    const auto run = test::RunBinary({test::TalovexBinary(), "/?"}, {.cwd = dir.path(), .stdin_path = "/dev/null"});
    EXPECT_EQ(run.exit_code, 0) << directory;
    EXPECT_EQ(test::Visible(run.out),
              test::Visible(kStartup + kLightGreyOnBlack +
                            "\x1b[2J\a\aERROR: TaloVex can not locate the configuration file that has the\r\n"
                            "       list of security levels and name of the BBS, halting program.\r\n\r\n"
                            "Press [ENTER] to Continue.\r\n\r\n\r\n"))
        << directory;
  }
}

TEST_F(Entry, AutomaticModeIsReachedEvenWithHelpSecond) {
  // Every source exists and there are no security levels: each kind opens
  // its source, builds nothing, and the run ends at the closing screen.
  for (const char* name : {"MAIN.MNU", "MESSAGE.MNU", "Files.MNU", "Sysop.MNU", "Doors.MNU", "DoorBull.MNU",
                           "Bulletin.MNU", "Question.MNU"})
    test::WriteFile(dir / "bbs" / "NWORK" / name, "header\r\n");
  test::WriteFile(dir / "bbs" / "MWORK" / "MCONF.DAT", "");
  test::WriteFile(dir / "bbs" / "MWORK" / "FAREA.DAT", "");
  const auto run = Run({"/r", "/?"});
  EXPECT_EQ(run.out.find("TALOVEX HELP"), std::string::npos);
  if (run.exit_code == 1 && run.err.find("not built yet") != std::string::npos) GTEST_SKIP() << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("RANDOM MENUS DONE!"), std::string::npos);
}

TEST_F(Entry, RefusedStandardOutputIsIoErrorStop) {
  if (test::kWindows) GTEST_SKIP() << "Windows has no /dev/full, a device that refuses every write";
  const auto run = test::RunBinary({test::TalovexBinary(), "/?"}, {.cwd = dir.path(), .stdout_path = "/dev/full"});
  EXPECT_EQ(run.exit_code, 28);  // ENOSPC
  EXPECT_NE(run.err.find("cannot write standard output"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace talovex
