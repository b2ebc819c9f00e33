// Interactive and automatic mode of the real binary on a real 80x25
// pseudo-terminal, on a copy of the demo board: what the sysop sees and
// what every key does.
#include <gtest/gtest.h>

#include <string>

#include "support/program_bench.hpp"
#include "support/pty_session.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace keys = test::keys;

// The row of each list entry, and the colours of a highlighted and a plain one.
constexpr int kFirstEntryRow = 7;
// The list's entries fill rows 7 to 16, so nine Downs from the first reach row 16. The rule on row
// 17 can't be chosen.
constexpr int kRuleRow = 17;
constexpr int kQuitRow = 18;

// Each test gets its own copy of the demo board, so a source removed or a display file written in
// one test can't affect another. Start() must come before the other helpers that use session,
// which is null until then.
class InteractiveTerminal : public ::testing::Test {
 protected:
  InteractiveTerminal() { test::CopyDemoBoard(dir.path()); }
  test::PtySession& Start(std::vector<std::string> args = {}) {
    // The program's path goes in front of the arguments, so a test passes just its own, such as
    // "/r".
    args.insert(args.begin(), test::TalovexBinary());
    session = std::make_unique<test::PtySession>(args, test::PtyOptions{.cwd = dir.path()});
    return *session;
  }
  // From the title screen to the list.
  void ToTheList() {
    ASSERT_TRUE(session->WaitForText("Press [ENTER] to Continue."));
    session->Send(keys::kEnter);
    ASSERT_TRUE(session->WaitForText("Choose Menu to Create"));
  }
  testing::AssertionResult WaitForHighlight(int row) {
    return session->WaitUntil([row](const test::PtySession& s) { return Highlighted(s, row); },
                              "the highlight on row " + std::to_string(row));
  }
  testing::AssertionResult WaitForFrameAt(int left, int top) {
    // The chooser marks its choice with a frame, so waiting for the top left corner in its colours
    // tells which picture is chosen. The cast matters where char is signed: there the byte 0xDA
    // would read as -38 and never match.
    return session->WaitUntil(
        [left, top](const test::PtySession& s) {
          return static_cast<unsigned char>(s.RowCp437(top)[static_cast<std::size_t>(left - 1)]) == 0xDA &&
                 s.Foreground(left, top) == 15 && s.Background(left, top) == 6;
        },
        "the frame's corner at " + std::to_string(left) + "," + std::to_string(top));
  }
  static bool Highlighted(const test::PtySession& s, int row) {
    // Columns 21 to 58 are the 38 cells between the box's sides at 20 and 59. One cell in other
    // colours is enough to fail, so a half-painted bar doesn't count.
    for (int col = 21; col <= 58; ++col)
      if (s.Background(col, row) != 1 || s.Foreground(col, row) != 15) return false;
    return true;
  }
  static std::string Cells(const test::PtySession& s, int col, int row, int n) {
    // Columns count from 1 and the string from 0: Cells(s, 27, 24, 26) takes the bytes at 26 to 51
    // of row 24. CP437 has one byte per cell, so n is a width in columns too.
    return s.RowCp437(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(n));
  }

  test::TempDir dir;
  // Declared after dir so that it is destroyed first: the session is gone before the folder it
  // runs in is removed.
  std::unique_ptr<test::PtySession> session;
};

TEST_F(InteractiveTerminal, TitleScreenThenTheList) {
  test::PtySession& s = Start();
  ASSERT_TRUE(s.WaitForText("Press [ENTER] to Continue."));
  EXPECT_EQ(Cells(s, 27, 24, 26), "Press [ENTER] to Continue.");
  EXPECT_EQ(s.Foreground(27, 24), 15);
  EXPECT_EQ(s.Background(27, 24), 0);
  EXPECT_TRUE(s.Shows("TriBBS Custom Menu Maker"));  // the title art
  EXPECT_TRUE(s.Cursor().visible);
  // None of these keys leaves the title screen. The first entry is still highlighted below, so the
  // Down typed here isn't carried over to the list either.
  s.Send("x ");
  s.Send(keys::kDown);
  s.Send(keys::kEnter);
  ASSERT_TRUE(s.WaitForText("Choose Menu to Create"));

  EXPECT_EQ(Cells(s, 28, 1, 24), "TriBBS Custom Menu Maker");
  EXPECT_EQ(s.Foreground(28, 1), 15);
  EXPECT_EQ(s.Background(1, 1), 4);
  EXPECT_EQ(Cells(s, 1, 10, 19), std::string(19, '\xB0'));
  EXPECT_EQ(s.Foreground(1, 10), 7);
  EXPECT_EQ(s.Background(1, 10), 6);
  // The heading spans the box's full width: 10 blanks, 21 letters and blanks of text, and 9 blanks
  // make 40 cells, columns 20 to 59.
  EXPECT_EQ(Cells(s, 20, 5, 40), std::string(10, ' ') + "Choose Menu to Create" + std::string(9, ' '));
  EXPECT_EQ(s.Background(20, 5), 1);
  EXPECT_EQ(Cells(s, 20, 6, 40), std::string("\xDA").append(38, '\xC4') + "\xBF");
  EXPECT_EQ(s.Background(20, 6), 7);
  EXPECT_EQ(Cells(s, 36, kFirstEntryRow, 9), "Main Menu");
  EXPECT_TRUE(Highlighted(s, kFirstEntryRow));
  EXPECT_EQ(Cells(s, 28, 16, 24), "File Area Directory List");
  EXPECT_EQ(s.Foreground(28, 16), 0);
  EXPECT_EQ(s.Background(28, 16), 7);
  EXPECT_EQ(Cells(s, 21, kRuleRow, 38), std::string(38, '\xC4'));
  EXPECT_EQ(Cells(s, 38, kQuitRow, 4), "Quit");
  // The bottom row is empty because no menu has been developed in this run.
  EXPECT_EQ(s.Row(25), "");
  EXPECT_FALSE(s.Cursor().visible);
}

TEST_F(InteractiveTerminal, ArrowsBeepAtBothEndsAndSkipTheRule) {
  Start();
  ToTheList();
  test::PtySession& s = *session;
  // Bells are counted from here, so any that rang before the list was reached don't matter.
  const int bells = s.bells();
  s.Send(keys::kUp);
  ASSERT_TRUE(s.WaitUntil([bells](const test::PtySession& t) { return t.bells() == bells + 1; }, "a beep"));
  EXPECT_TRUE(Highlighted(s, kFirstEntryRow));
  for (int i = 0; i < 9; ++i) s.Send(keys::kDown);
  ASSERT_TRUE(WaitForHighlight(16));
  EXPECT_FALSE(Highlighted(s, kFirstEntryRow));
  s.Send(keys::kDown);
  ASSERT_TRUE(WaitForHighlight(kQuitRow));
  EXPECT_FALSE(Highlighted(s, kRuleRow));
  EXPECT_FALSE(Highlighted(s, 16));
  // Ten Downs have been sent since the first beep, and none of them rang, the step over the rule
  // included.
  EXPECT_EQ(s.bells(), bells + 1);
  s.Send(keys::kDown);
  ASSERT_TRUE(s.WaitUntil([bells](const test::PtySession& t) { return t.bells() == bells + 2; }, "a second beep"));
  EXPECT_TRUE(Highlighted(s, kQuitRow));
  s.Send(keys::kUp);
  ASSERT_TRUE(WaitForHighlight(16));
  // Left, Right, Escape and a function key do nothing.
  s.Send(keys::kLeft);
  s.Send(keys::kRight);
  s.Send(keys::kF1);
  s.Send(keys::kEscape);
  // This Down shows that the four keys before it were ignored. Had one of them moved the highlight
  // to Quit, this Down would have run into the end and beeped, and the count below would be one
  // higher.
  s.Send(keys::kDown);
  ASSERT_TRUE(WaitForHighlight(kQuitRow));
  EXPECT_EQ(s.bells(), bells + 2);

  s.Send(keys::kEnter);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.exit_code(), 0);
  // The menus were made on the alternate screen: the shell's comes back.
  EXPECT_FALSE(s.Shows("Menu : Quit")) << s.ScreenDump();
  EXPECT_EQ(s.Cursor().row, 1);
  EXPECT_TRUE(s.TerminalRestored());
}

TEST_F(InteractiveTerminal, StyleChooserMovesAndWraps) {
  Start();
  ToTheList();
  test::PtySession& s = *session;
  s.Send(keys::kEnter);
  // The four pictures have their corners at columns 9 and 42 and rows 2 and 13; the chooser opens
  // on the upper left one.
  ASSERT_TRUE(WaitForFrameAt(9, 2));
  EXPECT_TRUE(s.Shows("Choose a Layout Style"));
  EXPECT_EQ(s.Row(25), "Menu : Main Menu");  // the picture keeps the choice in view
  s.Send(keys::kRight);
  ASSERT_TRUE(WaitForFrameAt(42, 2));
  // The frame left behind must be painted over with the backdrop, or two pictures would look
  // chosen.
  EXPECT_EQ(Cells(s, 9, 2, 1), "\xB0");
  EXPECT_EQ(s.Foreground(9, 2), 7);
  EXPECT_EQ(s.Background(9, 2), 6);
  s.Send(keys::kRight);  // past the right end: back to the left
  ASSERT_TRUE(WaitForFrameAt(9, 2));
  s.Send(keys::kUp);  // past the top: the lower row
  ASSERT_TRUE(WaitForFrameAt(9, 13));
  s.Send(keys::kLeft);
  ASSERT_TRUE(WaitForFrameAt(42, 13));
  // The lower right corner gives the frame's size: columns 42 to 72 and rows 13 to 23, so 31 by 11
  // cells.
  EXPECT_EQ(Cells(s, 72, 23, 1), "\xD9");
  // Style 4 is built: its title stands at column 6 of row 2.
  s.Send(keys::kEnter);
  ASSERT_TRUE(s.WaitForText("Screens have Been Built"));
  EXPECT_EQ(Cells(s, 6, 2, 12), "MAIN MENU : ");
  EXPECT_EQ(s.Foreground(6, 2), 0);
  EXPECT_EQ(s.Background(6, 2), 7);
  s.Send(keys::kEnter);
  ASSERT_TRUE(s.WaitForText("Last Menu Developed : Main Menu"));
  EXPECT_EQ(s.Row(25), " Last Menu Developed : Main Menu");
  EXPECT_EQ(s.Foreground(2, 25), 15);
  EXPECT_EQ(s.Background(2, 25), 6);
  EXPECT_TRUE(Highlighted(s, kFirstEntryRow));
  EXPECT_TRUE(std::filesystem::exists(dir / "bbs" / "DISPLAY" / "MAIN10.ANS"));
}

TEST_F(InteractiveTerminal, LastMenuAfterAMissingSource) {
  std::filesystem::remove(dir / "bbs" / "NWORK" / "Doors.MNU");
  Start();
  ToTheList();
  test::PtySession& s = *session;
  s.Send(keys::kDown);
  ASSERT_TRUE(WaitForHighlight(8));
  s.Send(keys::kEnter);
  ASSERT_TRUE(WaitForFrameAt(9, 2));
  s.Send(keys::kEnter);
  ASSERT_TRUE(s.WaitForText("Aborting Creation of Menu"));
  // The message is matched exactly as printed, with Door.MNU, though the file taken away above is
  // Doors.MNU.
  EXPECT_TRUE(s.Shows("ERROR : The file \"Door.MNU\" does not exist in the \"NWORK\" directory, either"));
  s.Send(keys::kEnter);
  // A menu whose creation was aborted still counts as the last one developed, and the highlight
  // goes back to the first entry. No display file is written for it.
  ASSERT_TRUE(s.WaitForText("Last Menu Developed : Doors Menu"));
  EXPECT_TRUE(Highlighted(s, kFirstEntryRow));
  EXPECT_FALSE(std::filesystem::exists(dir / "bbs" / "DISPLAY" / "Door10.ANS"));
}

// Ctrl-C at every kind of wait ends the run with 255 and gives the terminal
// back as it was.
struct CtrlCAt {
  const char* name;
  std::vector<std::string> args;
  // The views don't own their bytes, so they must point at text that lives until the tests run, as
  // string constants do.
  std::vector<std::string_view> keys;  // typed on the title screen to reach the wait
  // Choose text that no earlier screen shows, or Ctrl-C would be sent before the intended wait is
  // reached.
  const char* shown;                   // what the wait shows
  bool remove_doors;
};

// GoogleTest finds this by the argument's type and prints the row's name in messages instead of
// its raw bytes.
void PrintTo(const CtrlCAt& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds just the parameter; testing::Test already comes in through the fixture,
// and TestWithParam would bring in a second one.
class CtrlCAtEveryWait : public InteractiveTerminal, public ::testing::WithParamInterface<CtrlCAt> {};

TEST_P(CtrlCAtEveryWait, Ends255WithTheTerminalRestored) {
  const CtrlCAt& c = GetParam();
  // This has to come before Start: with "/r" the program gets to the missing source without
  // waiting for a key.
  if (c.remove_doors) std::filesystem::remove(dir / "bbs" / "NWORK" / "Doors.MNU");
  test::PtySession& s = Start(c.args);
  // Keys typed before the title screen would be swallowed at start-up;
  // after it they wait in the keyboard buffer for their turn.
  if (!c.keys.empty()) {
    ASSERT_TRUE(s.WaitForText("Press [ENTER] to Continue."));
  }
  // The keys go out in one burst. For MissingSource, Enter leaves the title, Down moves to row 8,
  // Enter opens the chooser and Enter takes its first style.
  for (const std::string_view key : c.keys) s.Send(key);
  ASSERT_TRUE(s.WaitForText(c.shown));
  s.Send(keys::kCtrlC);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.exit_code(), 255);
  // On failure the last 200 bytes of output are shown, where the restoring sequences should be;
  // shorter output is shown whole.
  EXPECT_TRUE(s.TerminalRestored()) << test::Visible(
      s.output().substr(s.output().size() > 200 ? s.output().size() - 200 : 0));
}

// The last argument names each test after its row, so the names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Waits, CtrlCAtEveryWait,
    ::testing::Values(CtrlCAt{"TitleScreen", {}, {}, "Press [ENTER] to Continue.", false},
                      CtrlCAt{"List", {}, {keys::kEnter}, "Choose Menu to Create", false},
                      CtrlCAt{"StyleChooser", {}, {keys::kEnter, keys::kEnter}, "Choose a Layout Style", false},
                      CtrlCAt{
                          "AllDone", {}, {keys::kEnter, keys::kEnter, keys::kEnter}, "Screens have Been Built", false},
                      CtrlCAt{"MissingSource",
                              {},
                              {keys::kEnter, keys::kDown, keys::kEnter, keys::kEnter},
                              "Aborting Creation of Menu",
                              true},
                      CtrlCAt{"AutomaticMissingSource", {"/r"}, {}, "Aborting Creation of Menu", true}),
    [](const ::testing::TestParamInfo<CtrlCAt>& row) { return std::string(row.param.name); });

TEST_F(InteractiveTerminal, AutomaticModeBuildsEverythingAndEndsOnItsOwn) {
  test::PtySession& s = Start({"/r"});
  // No key is sent, so a wait for input anywhere in the run would show up as a timeout here.
  ASSERT_TRUE(s.WaitForExit(std::chrono::seconds(60)));
  EXPECT_EQ(s.exit_code(), 0);
  // Read after the exit, so this line has to stay on the screen once the program is gone.
  EXPECT_EQ(s.Row(3), "RANDOM MENUS DONE!");
  EXPECT_TRUE(s.TerminalRestored());
  EXPECT_TRUE(std::filesystem::exists(dir / "bbs" / "DISPLAY" / "DIRS100.ANS"));
}

}  // namespace
}  // namespace talovex
