#include "console/screen_helpers.hpp"

#include <string>

#include "platform/dos_text.hpp"

namespace talovex {

void WriteCentered(Console& console, std::uint8_t fg, std::uint8_t bg, int row, std::string_view text) {
  console.SetColors(fg, bg);
  const int column = 40 - static_cast<int>(text.size() / 2);
  // Coordinates reach the console as bytes: a column below 1 or a row off
  // the screen is ignored there, and the text goes where the cursor stands.
  console.MoveCursor(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
  console.Write(text);
}

void ShowAnsFile(Console& console, const std::filesystem::path& path) {
  DosTextFile file;
  file.OpenOrStop(path);
  // Art rows routinely run to hundreds of bytes (a colour change per cell is
  // ten), so screen files keep their whole lines.
  while (!file.AtEnd()) console.Write(file.ReadLine(DosTextFile::kWholeLine));
}

void ShowAllDone(Console& console, bool started_with_parameters) {
  if (started_with_parameters) return;
  const std::string rule(29, '\xC4');
  const std::string box[7] = {
      " \xDA" + rule + "\xBF ",
      " \xB3" + std::string(11, ' ') + "All Done" + std::string(10, ' ') + "\xB3 ",
      " \xB3" + std::string(3, ' ') + "Screens have Been Built" + std::string(3, ' ') + "\xB3 ",
      " \xB3" + std::string(29, ' ') + "\xB3 ",
      " \xB3" + std::string(29, ' ') + "\xB3 ",
      " \xB3" + std::string(29, ' ') + "\xB3 ",
      " \xC0" + rule + "\xD9 ",
  };
  for (int i = 0; i < 7; ++i) WriteCentered(console, 15, 1, 10 + i, box[i]);
  WriteCentered(console, 15, 4, 14, "  OK  ");
  WriteCentered(console, 8, 1, 15, std::string(" ").append(6, '\xDF'));
  console.MoveCursor(43, 14);
  console.SetColors(8, 1);
  console.Write("\xDC");
  while (console.ReadKeyRaw() != kEnter) {
  }
}

}  // namespace talovex
