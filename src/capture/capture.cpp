#include "capture/capture.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen_helpers.hpp"
#include "emu/colour.hpp"

namespace talovex {
namespace {

// A page is at most 18,679 bytes: a colour change at every cell.
constexpr std::size_t kLargestPage = 18'679;

// Each foreground sets the intensity ("0" also resets everything) and the
// colour; each background ends the sequence.
struct ColourCodes {
  std::array<Sequence, 16> foreground;
  std::array<Sequence, 8> background;
};

constexpr ColourCodes kColourCodes = [] {
  ColourCodes codes;
  for (std::uint8_t colour = 0; colour < 16; ++colour) {
    Sequence& code = codes.foreground[colour];
    code += IntensityParameter(colour);
    code += ";";
    code += ForegroundParameter(colour);
    code += ";";
  }
  for (std::uint8_t colour = 0; colour < 8; ++colour) {
    codes.background[colour] += BackgroundParameter(colour);
    codes.background[colour] += "m";
  }
  return codes;
}();

// A blinking cell is written with its colours alone. A blink parameter in
// front would be cancelled by the "0" of the normal-intensity colours and,
// with the bright ones, would go on blinking the cells after it; the BBS's
// callers see the colours right either way, and every page keeps the same
// size whatever the blink bits hold.
void AppendColour(std::string& page, std::uint8_t attr) {
  page.append(kSequenceStart);
  page.append(kColourCodes.foreground[ForegroundOf(attr)].view());
  page.append(kColourCodes.background[BackgroundOf(attr)].view());
}

// The cursor to column 1 of a row.
void AppendRowStart(std::string& page, int row) {
  page.append(kSequenceStart);
  if (row >= 10) page.push_back(static_cast<char>('0' + row / 10));
  page.push_back(static_cast<char>('0' + row % 10));
  page.append(";1H");
}

// Its line end moves the caller's screen on a row: kCallerRowShift.
void AppendRowHeader(std::string& page, int row) {
  AppendRowStart(page, row);
  page.append("\r\n");
}

}  // namespace

void CaptureScreen(Console& console, DisplayFile& file) {
  WriteCentered(console, {kLightGreen, kBlack}, 25, "\x1b[KSaving Screen, Please Wait");
  std::string page;
  page.reserve(kLargestPage);
  page.append(kResetSequence);
  page.append("\x1b[2J");
  console.SetCursorShape(true);
  for (int row = 1; row <= kCapturedRows; ++row) {
    // No attribute byte equals this, so every row opens with its colours.
    std::uint16_t previous = 0xFFFF;
    AppendRowHeader(page, row);
    for (int column = 1; column <= kColumns; ++column) {
      console.MoveCursor(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
      const Cell cell = console.ReadScreenCell();
      if (cell.attr != previous) AppendColour(page, cell.attr);
      page.push_back(static_cast<char>(cell.ch));
      previous = cell.attr;
    }
  }
  AppendRowStart(page, kPageEndRow);
  page.append(kResetSequence);
  file.Write(page);
  console.HideCursor();
  console.MoveCursor(1, 25);
  console.Write("\x1b[K");
}

}  // namespace talovex
