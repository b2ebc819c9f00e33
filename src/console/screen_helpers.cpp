#include "console/screen_helpers.hpp"

#include <string>

#include "dos/dos_text.hpp"

namespace talovex {

int CenteredColumn(std::size_t length) { return 40 - static_cast<int>(length / 2); }

void WriteCentered(Console& console, ColourPair colours, int row, std::string_view text) {
  console.SetColors(colours);
  const int column = CenteredColumn(text.size());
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

}  // namespace talovex
