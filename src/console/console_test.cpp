/*
 * Checks both ends of the console: the bytes its calls send to the display and the keys it takes
 * from a scripted keyboard. Two tables drive parameterised tests, one pairing an operation with
 * its exact bytes, the other pairing keys typed ahead with the delays WaitForEnter runs. The
 * remaining tests are single scenarios, including screen files and a display that wants no stream.
 * Every test builds its own consoles, so no colour, cursor or key carries over to the next. A run
 * that has to end does so by throwing ProgramStop, which the tests catch to read its exit code.
 */
#include "console/console.hpp"

#include <gtest/gtest.h>

#include "base/stop.hpp"
#include "console/screen_helpers.hpp"
#include "support/console_bench.hpp"
#include "support/memory_host.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

using Bench = test::ConsoleBench;

// (operation, exact console bytes)
struct BytesCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*run)(Console&);
  std::string bytes;
};

// GoogleTest finds this by the argument's namespace and prints the name when a case fails, instead
// of the raw bytes of the struct.
void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }

class ConsoleBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(ConsoleBytes, ExactOutput) {
  Bench bench;
  GetParam().run(bench.console);
  EXPECT_EQ(test::Visible(bench.display.bytes()), test::Visible(GetParam().bytes));
}

// A foreground goes out as a reset, the last background again because the reset lost it, then the
// colour; SetColors sends the new background after that. PC and ANSI numbers have red and blue
// swapped, so blue is 1 here but 44 in the bytes, and red is 4 but 41.
const BytesCase kBytesCases[] = {
    {"SetColorsAfterBrownBackground",
     [](Console& c) {
       // Brown, 6, goes out as 43. The foreground then sends 0, 43 and 1;37, and the new
       // background 1 follows as 44.
       c.SetBackground(6);
       c.SetColors(15, 1);
     },
     "\x1b[43m\x1b[0m\x1b[43m\x1b[1;37m\x1b[44m"},
    {"SetColorsLightGreyOnBlack", [](Console& c) { c.SetColors(7, 0); }, "\x1b[0m\x1b[40m\x1b[37m\x1b[40m"},
    {"ForegroundSixteenNothing", [](Console& c) { c.SetForeground(16); }, ""},
    {"ForegroundHundredTwentySevenNothing", [](Console& c) { c.SetForeground(127); }, ""},
    {"BackgroundEightNothing", [](Console& c) { c.SetBackground(8); }, ""},
    {"ForegroundBlinkBlack", [](Console& c) { c.SetForeground(128); }, "\x1b[0m\x1b[40m\x1b[5m\x1b[30m"},
    {"ForegroundBlinkWhite", [](Console& c) { c.SetForeground(143); }, "\x1b[0m\x1b[40m\x1b[5m\x1b[1;37m"},
    {"ForegroundOutOfRangeLeavesBackground", [](Console& c) { c.SetColors(200, 3); }, "\x1b[46m"},
    {"EveryForeground",
     [](Console& c) {
       // Colours 8..15 are the codes of 0..7 with the bold parameter 1 in front: 4 is 31 and 12 is
       // 1;31.
       for (int fg = 0; fg < 16; ++fg) c.SetForeground(static_cast<std::uint8_t>(fg));
     },
     "\x1b[0m\x1b[40m\x1b[30m\x1b[0m\x1b[40m\x1b[34m\x1b[0m\x1b[40m\x1b[32m\x1b[0m\x1b[40m\x1b[36m"
     "\x1b[0m\x1b[40m\x1b[31m\x1b[0m\x1b[40m\x1b[35m\x1b[0m\x1b[40m\x1b[33m\x1b[0m\x1b[40m\x1b[37m"
     "\x1b[0m\x1b[40m\x1b[1;30m\x1b[0m\x1b[40m\x1b[1;34m\x1b[0m\x1b[40m\x1b[1;32m\x1b[0m\x1b[40m\x1b[1;36m"
     "\x1b[0m\x1b[40m\x1b[1;31m\x1b[0m\x1b[40m\x1b[1;35m\x1b[0m\x1b[40m\x1b[1;33m\x1b[0m\x1b[40m\x1b[1;37m"},
    {"EveryBackground",
     [](Console& c) {
       for (int bg = 0; bg < 8; ++bg) c.SetBackground(static_cast<std::uint8_t>(bg));
     },
     "\x1b[40m\x1b[44m\x1b[42m\x1b[46m\x1b[41m\x1b[45m\x1b[43m\x1b[47m"},
    {"MoveCursorRowFirst", [](Console& c) { c.MoveCursor(5, 12); }, "\x1b[12;5H"},
    {"MoveCursorCorner", [](Console& c) { c.MoveCursor(80, 25); }, "\x1b[25;80H"},
    {"MoveCursorOutside",
     [](Console& c) {
       // Each move is off by one in a single coordinate; it is dropped whole, not clamped to the
       // edge.
       c.MoveCursor(81, 1);
       c.MoveCursor(1, 26);
       c.MoveCursor(0, 5);
       c.MoveCursor(5, 0);
     },
     ""},
    {"ClearScreen", [](Console& c) { c.ClearScreen(); }, "\x1b[2J"},
    {"BiosWritesNothing",
     [](Console& c) {
       // The BIOS services work on the emulated screen directly, so the byte stream must stay
       // empty.
       c.HideCursor();
       c.SetCursorShape(true);
       c.ClearWindow({.left = 0, .top = 0, .right = 79, .bottom = 24}, 0x0F);
       (void)c.ReadScreenCell();
     },
     ""},
    {"WriteCenteredEmpty",
     [](Console& c) {
       // Half of length 0 is 0, so the cursor goes to column 40 even though no text follows.
       WriteCentered(c, {kWhite, kBlack}, 24, "");
     },
     "\x1b[0m\x1b[40m\x1b[1;37m\x1b[40m\x1b[24;40H"},
    {"WriteCenteredCountsEscapes",
     [](Console& c) {
       // The three bytes of \x1b[K count: 29 / 2 is 14 and 40 - 14 gives column 26. The 26 visible
       // characters alone would start in column 27.
       WriteCentered(c, {kLightGreen, kBlack}, 25, "\x1b[KSaving Screen, Please Wait");
     },
     "\x1b[0m\x1b[40m\x1b[1;32m\x1b[40m\x1b[25;26H\x1b[KSaving Screen, Please Wait"},
    {"WriteCenteredTooLongStaysPut",
     [](Console& c) {
       // 40 - 80 / 2 is column 0, which MoveCursor ignores, so no cursor sequence appears between
       // the colours and the text.
       WriteCentered(c, {kLightGrey, kBlack}, 3, std::string(80, 'x'));
     },
     "\x1b[0m\x1b[40m\x1b[37m\x1b[40m" + std::string(80, 'x')},
    {"WriteCenteredRowOffScreen",
     [](Console& c) {
       WriteCentered(c, {kLightGrey, kBlack}, 26, "ab");
     },
     "\x1b[0m\x1b[40m\x1b[37m\x1b[40mab"},
};

INSTANTIATE_TEST_SUITE_P(Console, ConsoleBytes, ::testing::ValuesIn(kBytesCases),
                         [](const ::testing::TestParamInfo<BytesCase>& row) { return std::string(row.param.name); });

// Writing A moves the cursor on, so the second move goes back to read that cell. Its attribute is
// background 1 in the high half and foreground 14 in the low half, 0x1E. The BIOS position counts
// from zero, so column 10 of row 3 reads as 9 and 2.
TEST(Console, WritesReachTheScreenAtOnce) {
  Bench bench;
  bench.console.SetColors(14, 1);
  bench.console.MoveCursor(10, 3);
  bench.console.Write("A");
  bench.console.MoveCursor(10, 3);
  EXPECT_EQ(bench.console.ReadScreenCell(), (Cell{'A', 0x1E}));
  EXPECT_EQ(bench.console.ReadCursorPosition().row, 2);
  EXPECT_EQ(bench.console.ReadCursorPosition().column, 9);
}

TEST(Console, WriteCenteredPlacesText) {
  Bench bench;
  WriteCentered(bench.console, {kWhite, kRed}, 1, "TriBBS Custom Menu Maker");
  // 24 characters start in column 40 - 12 = 28, which is index 27 in the row's text.
  EXPECT_EQ(bench.console.screen().RowText(0).substr(27, 24), "TriBBS Custom Menu Maker");
  EXPECT_EQ(bench.console.screen().At(27, 0).attr, 0x4F);
  // 79 is the longest length that still gets a column: 79 / 2 is 39, so the text starts in column
  // 1 and column 80 stays blank.
  WriteCentered(bench.console, {kLightGrey, kBlack}, 2, std::string(79, 'y'));
  EXPECT_EQ(bench.console.screen().RowText(1), std::string(79, 'y') + " ");
}

// The status request makes the driver put a cursor report into the keyboard buffer. InitConsole
// has to remove it along with the typed keys, or the next key read would get its bytes.
TEST(Console, InitConsoleDrainsReportAndTypedAheadKeys) {
  Bench bench("", "abc");
  bench.console.InitConsole();
  EXPECT_EQ(bench.display.bytes(), "\x1b[6n");
  EXPECT_FALSE(bench.console.KeyWaiting());
}

TEST(Console, CtrlCStopsWith255) {
  Bench bench("x\x03");
  EXPECT_EQ(bench.console.ReadKeyRaw(), 'x');
  try {
    bench.console.ReadKeyRaw();
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code(), 255);
    EXPECT_TRUE(stop.message().empty());
  }
}

// The exit code is the same as for Ctrl-C; the message is what tells the two apart.
TEST(Console, EndOfInputWhileWaitingStopsWithMessage) {
  Bench bench;
  try {
    bench.console.ReadKeyRaw();
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code(), 255);
    EXPECT_NE(stop.message().find("standard input"), std::string::npos);
  }
}

// The first half of the interval brings no check and the second completes it. The a ahead of the
// Ctrl-C must not hide it.
TEST(Console, CtrlCTypedWhileWritingStopsTheRun) {
  Bench bench;
  const std::string text(Console::kBreakCheckInterval / 2, 'x');
  bench.console.Write(text);
  bench.keys.Type("a\x03");
  try {
    bench.console.Write(text);
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code(), 255);
  }
}

TEST(Console, KeysTypedWhileWritingStayInTheBuffer) {
  Bench bench;
  // The length is given because the string starts with a zero byte, which would otherwise end it.
  bench.keys.Type(std::string("\0H\r", 3));
  bench.console.Write(std::string(Console::kBreakCheckInterval, 'x'));
  // The check has moved the keys out of the host; the reads below must get them from the buffer in
  // the order typed.
  EXPECT_EQ(bench.keys.left(), 0u);
  EXPECT_EQ(bench.console.ReadKeyRaw(), 0);
  EXPECT_EQ(bench.console.ReadKeyRaw(), scan::kUp);
  EXPECT_EQ(bench.console.ReadKeyRaw(), 13);
}

// Keys that keep coming while a build writes, and art full of status
// requests, fill the keyboard buffer only up to its size.
TEST(Console, KeyboardBufferHasABound) {
  constexpr std::size_t kSize = Console::kKeyboardBufferSize;
  Bench bench;
  // 5,097 keys for a buffer of 4,096: 1,001 stay in the host. The Ctrl-C is the last of them, so
  // the check during the write does not reach it and no stop comes.
  bench.keys.Type(std::string(kSize + 1000, 'a') + "\x03");
  bench.console.Write(std::string(Console::kBreakCheckInterval, 'x'));
  EXPECT_EQ(bench.keys.left(), 1001u) << "the rest waits where it was, the Ctrl-C too";
  for (std::size_t i = 0; i < kSize; ++i) ASSERT_EQ(bench.console.ReadKeyRaw(), 'a');

  Bench replies;
  std::string requests;
  // A cursor report is several bytes long, so this many requests bring far more than the buffer
  // can hold.
  for (std::size_t i = 0; i < kSize; ++i) requests += "\x1b[6n";
  replies.console.Write(requests);
  std::size_t waiting = 0;
  while (replies.console.KeyWaiting()) {
    replies.console.ReadKeyRaw();
    ++waiting;
  }
  EXPECT_EQ(waiting, kSize);
}

TEST(Console, ExtendedKeysArriveAsTwoCodes) {
  Bench bench(std::string("\0P", 2));
  EXPECT_EQ(bench.console.ReadKeyRaw(), 0);
  EXPECT_EQ(bench.console.ReadKeyRaw(), scan::kDown);
}

// (keys waiting before the call, delays run, keys left)
struct WaitCase {
  const char* name;
  std::string typed;
  // Delays run before WaitForEnter returns; 8 is the whole wait.
  int delays;
  std::size_t left;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class WaitForEnterTable : public ::testing::TestWithParam<WaitCase> {};

// A pass runs two delays and takes at most one key, and there are at most four passes. So of
// abcdef four keys are taken and two left, while an Enter in third place ends the wait after 6
// delays with the keys behind it untouched. Waiting writes nothing to the console.
TEST_P(WaitForEnterTable, Passes) {
  const WaitCase& c = GetParam();
  Bench bench("", c.typed);
  bench.console.WaitForEnter();
  EXPECT_EQ(bench.delays, c.delays);
  EXPECT_EQ(bench.keys.left(), c.left);
  EXPECT_EQ(bench.display.bytes(), "");
}

const WaitCase kWaitCases[] = {
    {.name = "EnterWaitingEndsAfterOnePass", .typed = "\r", .delays = 2, .left = 0},
    {.name = "NothingWaitingFourPasses", .typed = "", .delays = 8, .left = 0},
    {.name = "OtherKeysOnePerPass", .typed = "abcdef", .delays = 8, .left = 2},
    {.name = "EnterAfterTwoKeys", .typed = "ab\rzz", .delays = 6, .left = 2},
    {.name = "ExtendedKeyTakesTwoPasses", .typed = std::string("\0H\r", 3), .delays = 6, .left = 0},
};

INSTANTIATE_TEST_SUITE_P(Console, WaitForEnterTable, ::testing::ValuesIn(kWaitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& row) { return std::string(row.param.name); });

// A display that drops the stream unseen gets none of it; the screen is
// painted as for any other, and the keyboard is still looked at as often.
class StreamlessDisplay : public HostDisplay {
 public:
  // The extra 1 makes even a call with no bytes show up in the count.
  void Output(std::span<const std::uint8_t> bytes) override { outputs_ += bytes.size() + 1; }
  // With this false, Emit skips Output but still counts the bytes towards the next keyboard check.
  bool KeepsStream() const override { return false; }
  void Present(const Screen&) override {}
  std::size_t outputs() const { return outputs_; }

 private:
  std::size_t outputs_ = 0;
};

TEST(Console, DisplayKeepingNoStreamIsGivenNone) {
  test::TempDir dir;
  test::WriteFile(dir / "MENU1.ANS", "\x1b[0m\x1b[2J\x1b[1;44mart\r\n\x1b[3;3Hmore");
  // The first page reads the file and the next two repeat the kept bytes through WriteRepaint, so
  // both ways of painting run without a stream.
  const auto paint = [&](Console& console) {
    ScreenFile screen_file(dir / "MENU1.ANS");
    for (int page = 0; page < 3; ++page) {
      screen_file.Show(console);
      WriteCentered(console, {kWhite, kBlue}, 24, "status " + std::to_string(page));
      // The cells are dropped; the walk matters because it leaves the cursor on the last cell of
      // row 21, where the erase below starts.
      console.ReadCellsInTurn(21, [](Console::CellRow) {});
      console.Write("\x1b[K\a");
    }
  };
  Bench kept;
  StreamlessDisplay display;
  ScriptedKeys keys;
  Console streamless(display, keys, [] {});
  paint(kept.console);
  paint(streamless);
  EXPECT_EQ(display.outputs(), 0u);
  for (int r = 0; r < kRows; ++r) {
    EXPECT_EQ(streamless.screen().RowText(r), kept.console.screen().RowText(r));
    EXPECT_EQ(streamless.screen().RowAttributes(r), kept.console.screen().RowAttributes(r));
  }
  // A full interval of output reaches a check whatever the count stood at after the pages.
  keys.Type("\x03");
  EXPECT_THROW(streamless.Write(std::string(Console::kBreakCheckInterval, 'x')), ProgramStop);
}

// The line end is dropped, so cd follows ab directly. Ctrl-Z ends the file, so the clear behind it
// neither goes out nor wipes the row.
TEST(Console, ShowAnsFileRunsLinesTogetherAndStopsAtCtrlZ) {
  test::TempDir dir;
  test::WriteFile(dir / "A.ANS", "\x1b[2;1Hab\r\ncd\x1a\x1b[2J");
  Bench bench;
  ShowAnsFile(bench.console, dir / "A.ANS");
  EXPECT_EQ(bench.display.bytes(), "\x1b[2;1Habcd");
  EXPECT_EQ(bench.console.screen().RowText(1).substr(0, 5), "abcd ");
}

TEST(Console, ShowAnsFileMissingIsIoErrorStop) {
  test::TempDir dir;
  Bench bench;
  try {
    ShowAnsFile(bench.console, dir / "MENU9.ANS");
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    // The stop carries the system's error number as its exit code, unlike the 255 of a stop at the
    // keyboard.
    EXPECT_EQ(stop.exit_code(), ENOENT);
  }
}

}  // namespace
}  // namespace talovex
