/*
 * Draws the box row by row, lays the red button and its shadow over the blank rows, then waits for
 * Enter. The order matters because each later write covers part of an earlier one.
 */
#include "menus/all_done.hpp"

#include <string>

#include "console/screen_helpers.hpp"
#include "emu/glyphs.hpp"
#include "emu/keyboard.hpp"

namespace talovex {
namespace {

constexpr ColourPair kBox{kWhite, kBlue};
constexpr ColourPair kButton{kWhite, kRed};
constexpr ColourPair kButtonShadow{kDarkGrey, kBlue};

std::string BoxSide(std::string_view inside) {
  return std::string(" ") + glyph::kVertical + std::string(inside) + glyph::kVertical + " ";
}

}  // namespace

void ShowAllDone(Console& console, bool started_with_parameters) {
  if (started_with_parameters) return;
  const std::string rule(29, glyph::kHorizontal);
  const std::string box[7] = {
      std::string(" ") + glyph::kTopLeft + rule + glyph::kTopRight + " ",
      BoxSide(std::string(11, ' ') + "All Done" + std::string(10, ' ')),
      BoxSide(std::string(3, ' ') + "Screens have Been Built" + std::string(3, ' ')),
      BoxSide(std::string(29, ' ')),
      BoxSide(std::string(29, ' ')),
      BoxSide(std::string(29, ' ')),
      std::string(" ") + glyph::kBottomLeft + rule + glyph::kBottomRight + " ",
  };
  for (int i = 0; i < 7; ++i) WriteCentered(console, kBox, 10 + i, box[i]);
  WriteCentered(console, kButton, 14, "  OK  ");
  // The leading blank makes this one wider than the button, so the six blocks sit one column to
  // its right.
  WriteCentered(console, kButtonShadow, 15, std::string(" ").append(6, glyph::kUpperHalfBlock));
  // Column 43 is just behind the button, which fills columns 37 to 42.
  console.MoveCursor(43, 14);
  console.SetColors(kButtonShadow);
  console.Write(glyph::kLowerHalfBlock);
  // Any other key is read and dropped.
  while (console.ReadKeyRaw() != kEnter) {
  }
}

}  // namespace talovex
