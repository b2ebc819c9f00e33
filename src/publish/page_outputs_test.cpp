#include "publish/page_outputs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/display_pages.hpp"
#include "picture/page_picture.hpp"
#include "support/png_pixels.hpp"

namespace talovex {
namespace {

using test::CellColour;
using test::kVga;

TEST(PagePicture, KnownCellsOfADisplayFilePage) {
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

}  // namespace
}  // namespace talovex
