// The real binary on a real pseudo-terminal, read through a terminal
// emulator: what the sysop sees.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/entry.hpp"
#include "base/stop.hpp"
#include "emu/cp437.hpp"
#include "support/program_bench.hpp"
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
  // Rows 1 to 20 of the screen, cut at column 60, nothing wrapped; at the
  // exit the prompt's fresh line and the notice, once the terminal is
  // given back, move them up three rows.
  const std::string line22 = "     This feature can be used in a Between Batch file or nightly maintence";
  const std::string line23 = "     Batch file to make your BBS look different everytime some one logs into";
  EXPECT_EQ(session.Row(15), line22.substr(0, 60)) << session.ScreenDump();
  EXPECT_EQ(session.Row(16), line23.substr(0, 60));
  const std::string notice =
      "talovex: the terminal is 60x20, smaller than the 80x25 screen; only its top left part was shown";
  EXPECT_EQ(session.Row(18) + session.Row(19), notice);
  EXPECT_TRUE(session.output().ends_with(notice + "\r\n")) << test::Visible(session.output());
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
  EXPECT_FALSE(session.Shows("Menu : Quit")) << session.ScreenDump();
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

// ---- Interactive mode on a screen of its own ----

// What the shell showed: its text, the command, the cursor on a fresh line.
constexpr const char* kShellText = "\x1b[1;1H$ ls\r\nbbs  TALOVEX.CFG\r\n$ talovex\r\n";

class WholeScreen : public ::testing::Test {
 protected:
  WholeScreen() { test::CopyDemoBoard(dir.path()); }
  test::PtySession& Start(int columns = 80, int rows = 25) {
    session = std::make_unique<test::PtySession>(
        std::vector<std::string>{test::TalovexBinary()},
        test::PtyOptions{.cwd = dir.path(), .columns = columns, .rows = rows, .shown_before = kShellText});
    return *session;
  }
  // The shell's screen as it was, the prompt's line next.
  void ExpectTheShellsScreenBack() {
    EXPECT_FALSE(session->AlternateScreen());
    EXPECT_EQ(session->Row(1), "$ ls") << session->ScreenDump();
    EXPECT_EQ(session->Row(2), "bbs  TALOVEX.CFG");
    EXPECT_EQ(session->Row(3), "$ talovex");
    EXPECT_EQ(session->Cursor().column, 1);
    EXPECT_TRUE(session->TerminalRestored());
  }
  test::TempDir dir;
  std::unique_ptr<test::PtySession> session;
};

struct WayOut {
  const char* name;
  std::string keys;   // typed on the menu list, or
  int signal_number;  // sent from outside
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

class WholeScreenWayOut : public WholeScreen, public ::testing::WithParamInterface<WayOut> {};

TEST_P(WholeScreenWayOut, GivesTheShellsScreenBack) {
#if defined(TALOVEX_UNDER_EMULATOR)
  // qemu-user writes a line of its own on the terminal for a signal that
  // dumps core.
  if (GetParam().signal_number == SIGQUIT) GTEST_SKIP() << "qemu-user reports the core dump on the terminal";
#endif
  test::PtySession& s = Start();
  ASSERT_TRUE(s.WaitForText("Press [ENTER] to Continue."));
  EXPECT_TRUE(s.AlternateScreen());
  EXPECT_FALSE(s.Shows("$ talovex"));
  s.Send(test::keys::kEnter);
  ASSERT_TRUE(s.WaitForText("Choose Menu to Create"));
  if (GetParam().signal_number != 0) {
    s.Signal(GetParam().signal_number);
  } else {
    s.Send(GetParam().keys);
  }
  ASSERT_TRUE(s.WaitForExit());
  ExpectTheShellsScreenBack();
  EXPECT_EQ(s.Cursor().row, 4);
}

INSTANTIATE_TEST_SUITE_P(Each, WholeScreenWayOut,
                         ::testing::Values(WayOut{"Quit", test::Repeat(std::string(test::keys::kDown), 10) + "\r", 0},
                                           WayOut{"CtrlC", "\x03", 0}, WayOut{"SIGTERM", "", SIGTERM},
                                           WayOut{"SIGQUIT", "", SIGQUIT}, WayOut{"SIGPWR", "", SIGPWR}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(WholeScreen, StartUpScreensStayOnTheShellsScreen) {
  std::filesystem::remove(dir / "TALOVEX.CFG");
  test::PtySession& s = Start();
  ASSERT_TRUE(s.WaitForText("Press [ENTER] to Continue."));
  EXPECT_FALSE(s.AlternateScreen());
  s.Send(test::keys::kEnter);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.Shows("can not locate the configuration file"));
  EXPECT_TRUE(s.TerminalRestored());
}

TEST_F(WholeScreen, AResizedWindowIsPaintedAnew) {
  test::PtySession& s = Start();
  ASSERT_TRUE(s.WaitForText("Press [ENTER] to Continue."));
  const std::string first_row = s.RowCp437(1);
  s.Resize(60, 20);
  ASSERT_TRUE(s.WaitUntil([&](const test::PtySession& t) { return t.RowCp437(1) == first_row.substr(0, 60); },
                          "the top left part at 60x20"));
  // Growing back: the terminal dropped what did not fit, the program
  // paints it again without waiting for a key.
  s.Resize(80, 25);
  ASSERT_TRUE(s.WaitForText("Press [ENTER] to Continue.", std::chrono::milliseconds(3000)));
  EXPECT_EQ(s.RowCp437(1), first_row);
  s.Send(test::keys::kCtrlC);
  ASSERT_TRUE(s.WaitForExit());
  ExpectTheShellsScreenBack();
  // The time it was small is told below the shell's text.
  EXPECT_TRUE(s.Shows("talovex: the terminal is 60x20, smaller than the 80x25 screen"));
}

TEST_F(WholeScreen, ASmallTerminalIsToldOnItAndWaitsForEnter) {
  test::PtySession& s = Start(60, 20);
  ASSERT_TRUE(s.WaitForText("Press [ENTER] to go on."));
  EXPECT_TRUE(s.AlternateScreen());
  EXPECT_TRUE(s.Shows("The terminal is 60x20, smaller than the 80x25 screen:")) << s.ScreenDump();
  EXPECT_FALSE(s.Shows("TriBBS Custom Menu Maker"));
  s.Send(test::keys::kEnter);
  ASSERT_TRUE(s.WaitForText("TriBBS Custom Menu Maker"));
  EXPECT_FALSE(s.Shows("Press [ENTER] to go on.")) << s.ScreenDump();
  s.Send(test::keys::kCtrlC);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.exit_code(), kCtrlCExitCode);
  ExpectTheShellsScreenBack();
  EXPECT_EQ(s.Row(4) + s.Row(5),
            "talovex: the terminal is 60x20, smaller than the 80x25 screen; only its top left part was shown");
}

}  // namespace
}  // namespace talovex
