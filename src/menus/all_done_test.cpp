/*
 * Checks the box in two ways, as cells on the emulated screen and as the exact bytes sent out, and
 * checks that a start with parameters draws nothing. The console bench supplies the keys to be
 * read and records the display's bytes.
 */
#include "menus/all_done.hpp"

#include <gtest/gtest.h>

#include "support/console_bench.hpp"
#include "support/memory_host.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

using Bench = test::ConsoleBench;

TEST(AllDone, BoxAndEnterOnly) {
  Bench bench("xy\r");
  ShowAllDone(bench.console, false);
  const Screen& s = bench.console.screen();
  // Screen rows and columns count from 0 here but from 1 in the drawing calls, so row 10 and
  // column 24 become 9 and 23.
  EXPECT_EQ(s.RowText(9).substr(23, 33), " \xDA" + std::string(29, '\xC4') + "\xBF ");
  EXPECT_EQ(s.RowText(10).substr(23, 33), " \xB3           All Done          \xB3 ");
  EXPECT_EQ(s.RowText(11).substr(23, 33), " \xB3   Screens have Been Built   \xB3 ");
  EXPECT_EQ(s.RowText(13).substr(36, 7), "  OK  \xDC");
  EXPECT_EQ(s.At(36, 13).attr, 0x4F);
  EXPECT_EQ(s.At(42, 13).attr, 0x18);
  EXPECT_EQ(s.RowText(14).substr(36, 7), " " + std::string(6, '\xDF'));
  EXPECT_EQ(s.At(37, 14).attr, 0x18);
  EXPECT_EQ(s.RowText(15).substr(23, 33), " \xC0" + std::string(29, '\xC4') + "\xD9 ");
  EXPECT_EQ(s.column, 43);  // column 44, row 14
  EXPECT_EQ(s.row, 13);
  // The x and y must be used up too, not only the Enter that ends the wait.
  EXPECT_EQ(bench.keys.left(), 0u);
}

// Every colour sequence carries the background set just before it.
TEST(AllDone, ExactBytes) {
  Bench bench("\r");
  ShowAllDone(bench.console, false);
  const std::string e = "\x1b[";
  const std::string rule(29, '\xC4'), side = "\xB3";
  const std::string rows[7] = {
      " \xDA" + rule + "\xBF ",
      " " + side + "           All Done          " + side + " ",
      " " + side + "   Screens have Been Built   " + side + " ",
      " " + side + std::string(29, ' ') + side + " ",
      " " + side + std::string(29, ' ') + side + " ",
      " " + side + std::string(29, ' ') + side + " ",
      " \xC0" + rule + "\xD9 ",
  };
  std::string want;
  for (int i = 0; i < 7; ++i) {
    // The first box row follows a black background, each later one the box's own blue.
    want += e + "0m" + e + (i == 0 ? "40m" : "44m") + e + "1;37m" + e + "44m";
    want += e + std::to_string(10 + i) + ";24H" + rows[i];
  }
  want += e + "0m" + e + "44m" + e + "1;37m" + e + "41m" + e + "14;37H  OK  ";
  // The button's red, 41, is the background still in force when the shadow begins.
  want += e + "0m" + e + "41m" + e + "1;30m" + e + "44m" + e + "15;37H " + std::string(6, '\xDF');
  want += e + "14;43H" + e + "0m" + e + "44m" + e + "1;30m" + e + "44m" + "\xDC";
  EXPECT_EQ(test::Visible(bench.display.bytes()), test::Visible(want));
}

TEST(AllDone, WithParametersDoesNothing) {
  Bench bench;
  ShowAllDone(bench.console, true);
  EXPECT_EQ(bench.display.bytes(), "");
}

}  // namespace
}  // namespace talovex
