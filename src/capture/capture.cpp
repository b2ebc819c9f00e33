#include "capture/capture.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen_helpers.hpp"

namespace talovex {
namespace {

constexpr int kCapturedRows = 21;
// A page is at most 18,679 bytes: a colour change at every cell.
constexpr std::size_t kLargestPage = 18'679;

// Each sets the intensity ("0" also resets everything) and the colour, in
// the ANSI order of colours, which is not the PC's.
constexpr std::string_view kForegroundCodes[16] = {
    "0;30;", "0;34;", "0;32;", "0;36;", "0;31;", "0;35;", "0;33;", "0;37;",
    "1;30;", "1;34;", "1;32;", "1;36;", "1;31;", "1;35;", "1;33;", "1;37;",
};
constexpr std::string_view kBackgroundCodes[8] = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};

// A blinking cell is written with its colours alone. A blink parameter in
// front would be cancelled by the "0" of the normal-intensity colours and,
// with the bright ones, would go on blinking the cells after it; the BBS's
// callers see the colours right either way, and every page keeps the same
// size whatever the blink bits hold.
void AppendColour(std::string& page, std::uint8_t attr) {
  page.append("\x1b[");
  page.append(kForegroundCodes[attr & 0x0F]);
  page.append(kBackgroundCodes[(attr >> 4) & 0x07]);
}

void AppendRowHeader(std::string& page, int row) {
  page.append("\x1b[");
  if (row >= 10) page.push_back(static_cast<char>('0' + row / 10));
  page.push_back(static_cast<char>('0' + row % 10));
  page.append(";1H\r\n");
}

}  // namespace

void CaptureScreen(Console& console, DisplayFile& file) {
  WriteCentered(console, 10, 0, 25, "\x1b[KSaving Screen, Please Wait");
  std::string page;
  page.reserve(kLargestPage);
  page.append("\x1b[0m\x1b[2J");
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
  page.append("\x1b[21;1H\x1b[0m");
  file.Write(page);
  console.HideCursor();
  console.MoveCursor(1, 25);
  console.Write("\x1b[K");
}

}  // namespace talovex
