#include "serve/bright_foregrounds.hpp"

#include <gtest/gtest.h>

#include <string>

namespace talovex {
namespace {

std::string Named(std::string_view bytes) {
  BrightForegrounds bright;
  std::string out;
  bright.Copy(bytes, out);
  return out;
}

// What the console shows bright is named bright; what it shows dark, and
// every other byte, passes as it came.
TEST(BrightForegrounds, BoldForegroundsAreNamedByTheirBrightNumbers) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {.what = "the capture's colour change", .in = "\x1b[0;1;34;40mA", .out = "\x1b[0;1;94;40mA"},
      {.what = "the foreground before the bold", .in = "\x1b[36;1mA", .out = "\x1b[96;1mA"},
      {.what = "bold alone, on a foreground set before", .in = "\x1b[0;31mA\x1b[1mB", .out = "\x1b[0;31mA\x1b[1;91mB"},
      {.what = "bold on the terminal's own colour, the PC's light grey", .in = "\x1b[1mA", .out = "\x1b[1;97mA"},
      {.what = "a new foreground while bold stays", .in = "\x1b[1;32mA\x1b[35mB", .out = "\x1b[1;92mA\x1b[95mB"},
      {.what = "a background while bold stays", .in = "\x1b[1;32mA\x1b[44mB", .out = "\x1b[1;92mA\x1b[44mB"},
      {.what = "a reset after the foreground", .in = "\x1b[1;32;0mA", .out = "\x1b[1;32;0mA"},
      {.what = "bold ended by 22 names the dark colour again",
       .in = "\x1b[1;33mA\x1b[22mB",
       .out = "\x1b[1;93mA\x1b[22;33mB"},
      {.what = "dark colours and an empty reset",
       .in = "\x1b[0;34;47mA\x1b[mB\x1b[0m",
       .out = "\x1b[0;34;47mA\x1b[mB\x1b[0m"},
      {.what = "a 256-colour foreground is left alone", .in = "\x1b[1;38;5;200mA", .out = "\x1b[1;38;5;200mA"},
      {.what = "the bright background of 48;5 does not hide the foreground",
       .in = "\x1b[1;48;5;3;31mA",
       .out = "\x1b[1;48;5;3;91mA"},
      {.what = "other sequences and a key reassignment with an m in quotes",
       .in = "\x1b[2J\x1b[12;5H\x1b[0;\"dir m\";13p\x1b[?25l\xdb\xff",
       .out = "\x1b[2J\x1b[12;5H\x1b[0;\"dir m\";13p\x1b[?25l\xdb\xff"},
      {.what = "a sequence broken by a CR", .in = "\x1b[1\r;34mA", .out = "\x1b[1\r;34mA"},
      {.what = "sequences broken by an ESC",
       .in = "\x1b\x1b[1;34m\x1b[?\x1b[1mA",
       .out = "\x1b\x1b[1;94m\x1b[?\x1b[1;94mA"},
  };
  for (const Case& c : cases) EXPECT_EQ(Named(c.in), c.out) << c.what;
}

TEST(BrightForegrounds, ASequenceCutBetweenPiecesIsReadWhole) {
  const std::string in = "\x1b[0;1;34;40mA\x1b[2J\x1b[1;31mB";
  for (std::size_t cut = 0; cut <= in.size(); ++cut) {
    BrightForegrounds bright;
    std::string out;
    bright.Copy(std::string_view(in).substr(0, cut), out);
    bright.Copy(std::string_view(in).substr(cut), out);
    EXPECT_EQ(out, "\x1b[0;1;94;40mA\x1b[2J\x1b[1;91mB") << "cut at " << cut;
  }
}

}  // namespace
}  // namespace talovex
