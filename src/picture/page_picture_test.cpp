#include "picture/page_picture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "emu/ansi_driver.hpp"
#include "support/png_pixels.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

using test::CellColour;
using test::kVga;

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

class NoReplies : public DriverSink {
  void Reply(std::string_view) override {}
  void Bell() override {}
};

// The demo's screens, drawn as the program shows them (without their line
// ends, up to a Ctrl-Z), against libansilove's pictures of the same cells.
TEST(ScreenPngTest, TheDemoScreensAsLibansiloveDrawsThem) {
  for (const char* name : test::kScreenFiles) {
    std::string bytes = test::ReadFile(test::SourceDir() / "demo" / name);
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::erase_if(bytes, [](char ch) { return ch == '\r' || ch == '\n'; });
    Screen screen;
    NoReplies sink;
    AnsiDriver().Feed(screen, bytes, sink);
    EXPECT_EQ(test::DecodePng(ScreenPng(screen)).rgb, test::DecodePng(AnsilovePng(screen.cells, kColumns)).rgb) << name;
  }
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
