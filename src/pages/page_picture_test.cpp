#include "pages/page_picture.hpp"

#include <gtest/gtest.h>

#include <set>

#include "pages/display_pages.hpp"
#include "support/png_pixels.hpp"

namespace talovex {
namespace {

using test::kVga;

// Every pixel of one cell in one colour, or 0xFFFFFFFF when it has several.
std::uint32_t CellColour(const test::Pixels& pixels, int col, int row) {
  std::set<std::uint32_t> colours;
  for (int y = 0; y < kCellHeight; ++y)
    for (int x = 0; x < kCellWidth; ++x) colours.insert(pixels.At(col * kCellWidth + x, row * kCellHeight + y));
  return colours.size() == 1 ? *colours.begin() : 0xFFFFFFFF;
}

TEST(ScreenPngTest, EveryColourAndTheFullBlock) {
  Screen screen;
  // Row 0: a full block in each foreground; row 1: a blank on each
  // background, and with the blink bit, which must not brighten it.
  for (int colour = 0; colour < 16; ++colour) screen.At(colour, 0) = {0xDB, static_cast<std::uint8_t>(colour)};
  for (int colour = 0; colour < 8; ++colour) {
    screen.At(colour, 1) = {' ', static_cast<std::uint8_t>(colour << 4 | 0x0F)};
    screen.At(colour + 8, 1) = {' ', static_cast<std::uint8_t>(0x80 | colour << 4 | 0x0F)};
  }
  const test::Pixels pixels = test::DecodePng(ScreenPng(screen));
  ASSERT_EQ(pixels.width, 640);
  ASSERT_EQ(pixels.height, 400);
  for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(CellColour(pixels, colour, 0), kVga[colour]) << colour;
  for (int colour = 0; colour < 8; ++colour) {
    EXPECT_EQ(CellColour(pixels, colour, 1), kVga[colour]) << colour;
    EXPECT_EQ(CellColour(pixels, colour + 8, 1), kVga[colour]) << "blinking " << colour;
  }
  EXPECT_EQ(CellColour(pixels, 79, 24), kVga[0]);
}

TEST(ScreenPngTest, KnownCellsOfADisplayFilePage) {
  // A captured page: each row's cells follow its positioning sequence and
  // line end, so on the caller's screen row r stands one row lower.
  std::string page = "\x1b[0m\x1b[2J";
  for (int row = 1; row <= 21; ++row) {
    page += "\x1b[" + std::to_string(row) + ";1H\r\n";
    page += row == 3 ? "\x1b[1;33;45m" + std::string(10, '\xDB') + "\x1b[0;37;40m" + std::string(70, ' ')
                     : "\x1b[0;37;40m" + std::string(80, ' ');
  }
  page += "\x1b[21;1H\x1b[0m";
  const std::vector<Screen> screens = PaintPages({page});
  const test::Pixels pixels = test::DecodePng(ScreenPng(screens[0]));
  EXPECT_EQ(CellColour(pixels, 0, 3), kVga[14]);
  EXPECT_EQ(CellColour(pixels, 9, 3), kVga[14]);
  EXPECT_EQ(CellColour(pixels, 10, 3), kVga[0]);
  EXPECT_EQ(CellColour(pixels, 0, 2), kVga[0]);
}

// Ours against libansilove's, pixel for pixel: every glyph in every colour
// pair, the blink bit included, in one picture and in bands joined into one.
TEST(CellsPngTest, EqualsLibansiloveForEveryGlyphAndAttribute) {
  std::vector<Cell> cells;
  for (int attr = 0; attr < 256; ++attr)
    for (int ch = 0; ch < 256; ++ch) cells.push_back({static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(attr)});
  const test::Pixels theirs = test::DecodePng(AnsilovePng(cells, 256));
  EXPECT_EQ(test::DecodePng(CellsPng(cells, 256)).rgb, theirs.rgb);

  PngStream stream;
  std::string banded = stream.Start(256, 256);
  for (std::size_t first = 0; first < cells.size(); first += 256 * 100)
    banded += stream.Band(
        DrawBand(std::span(cells).subspan(first, std::min<std::size_t>(256 * 100, cells.size() - first)), 256));
  banded += stream.Finish();
  const test::Pixels joined = test::DecodePng(banded);
  EXPECT_EQ(joined.width, 256 * kCellWidth);
  EXPECT_EQ(joined.height, 256 * kCellHeight);
  EXPECT_EQ(joined.rgb, theirs.rgb);
}

TEST(CellsPngTest, AnyWidth) {
  const std::vector<Cell> cells(160 * 3, Cell{' ', 0x10});
  const test::Pixels pixels = test::DecodePng(CellsPng(cells, 160));
  EXPECT_EQ(pixels.width, 160 * kCellWidth);
  EXPECT_EQ(pixels.height, 3 * kCellHeight);
  EXPECT_EQ(pixels.At(0, 0), kVga[1]);
}

}  // namespace
}  // namespace talovex
