#include "screens/style_chooser.hpp"

#include <gtest/gtest.h>

#include "support/program_bench.hpp"

namespace talovex {
namespace {

using test::AttrRun;
using test::Cells;
using test::kDown;
using test::kLeft;
using test::kRight;
using test::kUp;

// A picture of 'X' in yellow on blue everywhere, so what a frame leaves
// behind is plain to see.
void WritePicture(test::ProgramBench& bench) {
  test::WriteFile(bench.dir / "MENUS.ANS", "\x1b[1;33;44m\x1b[2J" + std::string(1999, 'X'));
}

// (keys before Enter, style returned)
struct StyleCase {
  const char* name;
  std::string keys;
  LayoutStyle style;
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class StyleKeys : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleKeys, ReturnsThePositionUnderTheFrame) {
  test::ProgramBench bench(GetParam().keys + "\r");
  WritePicture(bench);
  EXPECT_EQ(ChooseStyle(bench.program), GetParam().style);
  EXPECT_EQ(bench.keys.left(), 0u);
  EXPECT_EQ(bench.display.bells(), 0);
}

const StyleCase kStyleCases[] = {
    {"EnterAtOnce", "", 1},
    {"Right", kRight, 2},
    {"Down", kDown, 3},
    {"RightDown", kRight + kDown, 4},
    {"LeftWrapsToTwo", kLeft, 2},
    {"UpWrapsToThree", kUp, 3},
    {"RightTwiceBack", kRight + kRight, 1},
    {"DownTwiceBack", kDown + kDown, 1},
    {"UpLeftIsFour", kUp + kLeft, 4},
    {"FourThenLeftIsThree", kRight + kDown + kLeft, 3},
    {"FourThenUpIsTwo", kRight + kDown + kUp, 2},
    {"OtherKeysIgnored",
     test::kF1 +
         "\x1b"
         "a" +
         std::string("\0\r", 2),
     1},
};

INSTANTIATE_TEST_SUITE_P(StyleChooser, StyleKeys, ::testing::ValuesIn(kStyleCases),
                         [](const ::testing::TestParamInfo<StyleCase>& row) { return std::string(row.param.name); });

// The frame on these edges, in white on brown.
void ExpectFrame(const Screen& s, const Rect& frame) {
  const auto [left, top, right, bottom] = frame;
  const int width = right - left - 1;
  EXPECT_EQ(Cells(s, left, top, right - left + 1),
            "\xDA" + std::string(static_cast<std::size_t>(width), '\xC4') + "\xBF");
  EXPECT_EQ(Cells(s, left, bottom, right - left + 1),
            "\xC0" + std::string(static_cast<std::size_t>(width), '\xC4') + "\xD9");
  EXPECT_TRUE(AttrRun(s, left, top, right - left + 1, 0x6F));
  EXPECT_TRUE(AttrRun(s, left, bottom, right - left + 1, 0x6F));
  for (int r = top + 1; r < bottom; ++r) {
    EXPECT_EQ(Cells(s, left, r, 1), "\xB3") << r;
    EXPECT_EQ(Cells(s, right, r, 1), "\xB3") << r;
    EXPECT_EQ(Cells(s, left + 1, r, width), std::string(static_cast<std::size_t>(width), 'X')) << r;
    EXPECT_TRUE(AttrRun(s, left, r, 1, 0x6F));
    EXPECT_TRUE(AttrRun(s, right, r, 1, 0x6F));
  }
}

void ExpectErased(const Screen& s, const Rect& frame) {
  const auto [left, top, right, bottom] = frame;
  const int n = right - left + 1;
  for (const int r : {top, bottom}) {
    EXPECT_EQ(Cells(s, left, r, n), std::string(static_cast<std::size_t>(n), '\xB0')) << r;
    EXPECT_TRUE(AttrRun(s, left, r, n, 0x67));
  }
  for (int r = top; r <= bottom; ++r) {
    EXPECT_EQ(Cells(s, left, r, 1) + Cells(s, right, r, 1), "\xB0\xB0") << r;
    EXPECT_TRUE(AttrRun(s, left, r, 1, 0x67));
    EXPECT_TRUE(AttrRun(s, right, r, 1, 0x67));
  }
  EXPECT_EQ(Cells(s, left + 1, top + 1, right - left - 1),
            std::string(static_cast<std::size_t>(right - left - 1), 'X'));
}

TEST(StyleChooser, FramesAtTheFourPlacesAndShadeBehind) {
  test::ProgramBench bench(kRight + kDown + kLeft + "\r");
  WritePicture(bench);
  EXPECT_EQ(ChooseStyle(bench.program), 3);
  ExpectFrame(bench.shot(0), {9, 2, 40, 12});
  EXPECT_EQ(Cells(bench.shot(0), 41, 5, 1), "X");  // column 41 stays free
  const Screen& at_two = bench.shot(2);
  ExpectFrame(at_two, {42, 2, 72, 12});
  ExpectErased(at_two, {9, 2, 40, 12});
  EXPECT_EQ(Cells(at_two, 73, 5, 1), "X");
  ExpectFrame(bench.shot(4), {42, 13, 72, 23});
  ExpectFrame(bench.shot(6), {9, 13, 40, 23});
  // The upper and lower frames touch: rows 12 and 13.
  EXPECT_EQ(Cells(bench.shot(6), 9, 12, 1), "\xB0");
}

TEST(StyleChooser, NonArrowExtendedKeyLeavesTheScreenUntouched) {
  test::ProgramBench bench(test::kF1 + "\r");
  WritePicture(bench);
  ChooseStyle(bench.program);
  EXPECT_EQ(bench.shot(0).cells, bench.shot(2).cells);
  EXPECT_EQ(bench.shot(2).cells, bench.screen().cells);
}

TEST(StyleChooser, DrawsOverWhatWasThere) {
  // No clear of its own: a picture that paints only part of the screen
  // leaves the rest as the list screen had it.
  test::ProgramBench bench("\r");
  test::WriteFile(bench.dir / "MENUS.ANS", "\x1b[1;1HAB");
  bench.console.Write("\x1b[3;50HOLD");
  ChooseStyle(bench.program);
  EXPECT_EQ(Cells(bench.screen(), 1, 1, 2), "AB");
  EXPECT_EQ(Cells(bench.screen(), 50, 3, 3), "OLD");
}

// A frame from (2, 3) to (5, 4) drawn, then erased, byte for byte.
TEST(StyleChooser, DrawFrameExactBytes) {
  test::ProgramBench bench;
  DrawFrame(bench.console, {.left = 2, .top = 3, .right = 5, .bottom = 4}, {kWhite, kBrown}, true);
  DrawFrame(bench.console, {.left = 2, .top = 3, .right = 5, .bottom = 4}, {kLightGrey, kBrown}, false);
  const std::string e = "\x1b[";
  std::string want = e + "0m" + e + "40m" + e + "1;37m" + e + "43m";
  want += e + "3;2H\xC4\xC4\xC4" + e + "4;2H\xC4\xC4\xC4";
  want += e + "3;2H\xB3" + e + "3;5H\xB3" + e + "4;2H\xB3" + e + "4;5H\xB3";
  want += e + "3;2H\xDA" + e + "4;2H\xC0" + e + "3;5H\xBF" + e + "4;5H\xD9";
  want += e + "0m" + e + "43m" + e + "37m" + e + "43m";
  want += e + "3;2H\xB0\xB0\xB0" + e + "4;2H\xB0\xB0\xB0";
  want += e + "3;2H\xB0" + e + "3;5H\xB0" + e + "4;2H\xB0" + e + "4;5H\xB0";
  EXPECT_EQ(test::Visible(bench.display.bytes()), test::Visible(want));
}

TEST(StyleChooser, EraseHasNoCornerStep) {
  test::ProgramBench bench;
  DrawFrame(bench.console, {.left = 3, .top = 4, .right = 10, .bottom = 8}, {kWhite, kBrown}, true);
  bench.display.clear();
  DrawFrame(bench.console, {.left = 3, .top = 4, .right = 10, .bottom = 8}, {kLightGrey, kBrown}, false);
  EXPECT_EQ(bench.display.bytes().find("\xDA"), std::string::npos);
  for (int r = 4; r <= 8; ++r) {
    EXPECT_EQ(Cells(bench.screen(), 3, r, 1) + Cells(bench.screen(), 10, r, 1), "\xB0\xB0") << r;
  }
}

}  // namespace
}  // namespace talovex
