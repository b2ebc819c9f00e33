#include "publish/layout_picture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "emu/screen.hpp"
#include "picture/page_picture.hpp"
#include "support/png_pixels.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// The gallery's picture: the layout's screen, and the legend below it.
TEST(TemplateLayout, PictureForTheGallery) {
  const fs::path file = test::SourceDir() / "demo" / "MENU2.ANS";
  TemplateLayout layout;
  ASSERT_TRUE(LoadTemplateLayout(file, 2, layout));
  const test::Pixels picture = test::DecodePng(TemplateLayoutPng(layout));
  const test::Pixels screen = test::DecodePng(ScreenPng(layout.areas));
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, (kRows + 1 + static_cast<int>(layout.legend.size())) * kCellHeight);
  EXPECT_EQ(TemplateLayoutRows(layout) * kCellHeight, picture.height);
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) ASSERT_EQ(picture.At(x, y), screen.At(x, y)) << x << "," << y;
  for (const std::string& line : layout.legend) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace talovex
