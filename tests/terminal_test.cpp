// The real binary on a real pseudo-terminal, read through a terminal
// emulator: what the sysop sees.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "app/entry.hpp"
#include "emu/cp437.hpp"
#include "support/pty_session.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

class Terminal : public ::testing::Test {
 protected:
  Terminal() { test::WriteFile(dir / "TALOVEX.CFG", "bbs\r\nTest BBS\r\n"); }
  test::PtyOptions Options() const { return {.cwd = dir.path()}; }
  test::TempDir dir;
};

TEST_F(Terminal, HelpScreenAsTheTerminalShowsIt) {
  test::PtySession session({test::TalovexBinary(), "/?"}, Options());
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.exit_code(), 0);
  // 28 lines on 25 rows: the first four scrolled away, the prompt goes on
  // the free row under the last line.
  EXPECT_EQ(session.Row(1), "");
  for (int i = 0; i < 7; ++i) {
    std::string row = BannerBox()[static_cast<std::size_t>(i)];
    EXPECT_EQ(session.Row(2 + i), Cp437ToUtf8(row));
    row.resize(kColumns, ' ');
    EXPECT_EQ(session.RowCp437(2 + i), row);
  }
  EXPECT_EQ(session.Row(11), "USAGE");
  EXPECT_EQ(session.Row(23), "     any parameters.");
  EXPECT_EQ(session.Foreground(2, 3), 7);
  EXPECT_EQ(session.Background(2, 3), 0);
  EXPECT_EQ(session.Background(80, 24), 0);  // a cleared cell is the program's too
  const test::TerminalCursor cursor = session.Cursor();
  EXPECT_EQ(cursor.row, 25);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_TRUE(session.TerminalRestored());
  // Only cells reach the terminal: no status request, no clear, no scroll.
  EXPECT_EQ(session.output().find("\x1b[6n"), std::string::npos);
  EXPECT_EQ(session.output().find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(session.output().find("\r\n"), std::string::npos);
}

TEST_F(Terminal, UnrecognisedParameterOverWhatTheTerminalShowed) {
  std::string shell;
  for (int r = 1; r <= 25; ++r) {
    shell +=
        "\x1b[" + std::to_string(r) + ";1H" + "shell output of row " + std::to_string(r) + " .........................";
  }
  shell += "\x1b[25;1H\x1b[2K$ talovex /x";
  test::PtySession session({test::TalovexBinary(), "/x"}, {.cwd = dir.path(), .shown_before = shell});
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.exit_code(), 0);
  EXPECT_EQ(session.Row(4), "shell output of row 4 .........................");
  EXPECT_EQ(session.Row(5), "ERROR: Unreconized Parameter...................");
  EXPECT_EQ(session.Row(6), "shell output of row 6 .........................");
  EXPECT_EQ(session.Row(7), "Type TaloVEX /? for Help.......................");
  EXPECT_EQ(session.Row(8), "shell output of row 8 .........................");
  EXPECT_EQ(session.Row(25), "$ talovex /x");
  EXPECT_EQ(session.bells(), 2);  // the error line's two BELs
  EXPECT_EQ(session.Cursor().row, 9);
  EXPECT_EQ(session.Cursor().column, 1);
  EXPECT_TRUE(session.TerminalRestored());
}

TEST_F(Terminal, SmallTerminalIsReportedAndShowsWhatFits) {
  test::PtySession session({test::TalovexBinary(), "/?"}, {.cwd = dir.path(), .columns = 60, .rows = 20});
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.exit_code(), 0);
  EXPECT_NE(session.output().find("talovex: the terminal is 60x20, smaller than the 80x25 screen"), std::string::npos);
  // Rows 1 to 20 of the screen, cut at column 60, nothing wrapped and
  // nothing scrolled.
  const std::string line22 = "     This feature can be used in a Between Batch file or nightly maintence";
  const std::string line23 = "     Batch file to make your BBS look different everytime some one logs into";
  EXPECT_EQ(session.Row(18), line22.substr(0, 60));
  EXPECT_EQ(session.Row(19), line23.substr(0, 60));
  EXPECT_EQ(session.Cursor().row, 20);
  EXPECT_TRUE(session.TerminalRestored());
}

TEST_F(Terminal, InteractiveChooserWithTheTerminalsKeys) {
  // An art file that tries to retitle the terminal and reprogram a key.
  test::WriteFile(dir / "TALOVEX.ANS",
                  "\x1b[0m\x1b[2J\x1b]0;owned\x07\x1b[10;30HTITLE ART\x1b[0;68;\"rm -rf ~\";13p\r\n");
  test::WriteFile(dir / "MENUS.ANS", "\x1b[0;37;43m\x1b[2J");
  test::PtySession session({test::TalovexBinary()}, Options());
  ASSERT_TRUE(session.WaitForText("Press [ENTER] to Continue."));
  EXPECT_EQ(session.Row(10).substr(29), "TITLE ART");
  EXPECT_EQ(session.output().find("\x1b]"), std::string::npos);
  EXPECT_EQ(session.output().find("rm -rf"), std::string::npos);
  EXPECT_TRUE(session.Cursor().visible);

  session.Send(std::string("x") + std::string(test::keys::kDown) + std::string(test::keys::kEnter));
  const auto highlighted = [](int row) {
    return [row](const test::PtySession& s) { return s.Background(21, row) == 1 && s.Foreground(21, row) == 15; };
  };
  ASSERT_TRUE(session.WaitUntil(highlighted(7), "the list with its first entry highlighted"));
  EXPECT_EQ(session.Row(1).find("TriBBS Custom Menu Maker"), 27u);
  EXPECT_EQ(session.Background(21, 8), 7);
  EXPECT_FALSE(session.Cursor().visible);

  session.Send(test::keys::kDown);
  ASSERT_TRUE(session.WaitUntil(highlighted(8), "the highlight on entry 2"));
  session.Send("\x1bOA");  // Up as a terminal in application mode sends it
  ASSERT_TRUE(session.WaitUntil(highlighted(7), "the highlight back on entry 1"));
  const int bells = session.bells();
  session.Send(test::keys::kUp);
  ASSERT_TRUE(session.WaitUntil([bells](const test::PtySession& s) { return s.bells() > bells; }, "a bell"));
  // Keys the chooser does not know change nothing.
  session.Send(std::string(test::keys::kEscape));
  session.Send(std::string(test::keys::kF1) + std::string(test::keys::kLeft) + "\x1b[1;5B");
  ASSERT_TRUE(session.WaitUntil(highlighted(8), "Ctrl-Down moving like Down"));
  for (int i = 0; i < 9; ++i) session.Send(test::keys::kDown);
  ASSERT_TRUE(session.WaitUntil(highlighted(18), "the highlight on Quit"));
  session.Send(test::keys::kEnter);
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.exit_code(), 0);
  // The picture stays whole; the prompt goes behind the last row's text.
  EXPECT_EQ(session.Row(25), "Menu : Quit");
  EXPECT_EQ(session.Cursor().row, 25);
  EXPECT_EQ(session.Cursor().column, 12);
  EXPECT_TRUE(session.TerminalRestored());
}

TEST_F(Terminal, IoErrorStopGivesTheTerminalBackBeforeItsMessage) {
  // No title screen: interactive mode stops through the I/O error stop
  // after the terminal went raw.
  test::PtySession session({test::TalovexBinary()}, Options());
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.exit_code(), ENOENT);
  EXPECT_TRUE(session.Shows("TALOVEX.ANS")) << session.ScreenDump();
  EXPECT_TRUE(session.TerminalRestored());
}

// The missing-configuration screen waits for Enter: every way of ending
// that wait gives the terminal back.
struct WaitEnd {
  const char* name;
  std::string keys;   // typed, or
  int signal_number;  // sent from outside
  int exit_code;
};

void PrintTo(const WaitEnd& c, std::ostream* os) { *os << c.name; }

class TerminalWait : public Terminal, public ::testing::WithParamInterface<WaitEnd> {};

TEST_P(TerminalWait, EndsWithTheTerminalRestored) {
  const WaitEnd& c = GetParam();
  std::filesystem::remove(dir / "TALOVEX.CFG");
  test::PtySession session({test::TalovexBinary()}, Options());
  ASSERT_TRUE(session.WaitForText("Press [ENTER] to Continue."));
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(session.Foreground(1, 1), 7);
  EXPECT_EQ(session.Background(1, 1), 0);
  // Raw while waiting, with the normal cursor below the text.
  EXPECT_EQ(session.Modes().c_lflag & (ECHO | ICANON | ISIG), 0u);
  const test::TerminalCursor cursor = session.Cursor();
  EXPECT_EQ(cursor.row, 7);
  EXPECT_TRUE(cursor.visible);
  EXPECT_FALSE(cursor.block);

  if (c.signal_number != 0) {
    session.Signal(c.signal_number);
  } else {
    session.Send(c.keys);
  }
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.exit_code(), c.exit_code);
  EXPECT_TRUE(session.TerminalRestored()) << test::Visible(session.output());
  EXPECT_EQ(session.Cursor().row, 7);
  if (c.keys == "\r") {
    // Enter ends the wait after its pass, well before the wait's full three
    // seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(2500));
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalWait,
                         ::testing::Values(WaitEnd{"Enter", "\r", 0, 0}, WaitEnd{"Ctrl-C", "\x03", 0, 255},
                                           WaitEnd{"SIGINT", "", SIGINT, 255}, WaitEnd{"SIGTERM", "", SIGTERM, 143},
                                           WaitEnd{"SIGHUP", "", SIGHUP, 129}));

}  // namespace
}  // namespace talovex
