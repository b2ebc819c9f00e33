#include "console/screen_helpers.hpp"

#include "dos/dos_text.hpp"

namespace talovex {
namespace {

// Streams the file to the console; `keep`, when given, gets the shown bytes
// as long as they stay within `limit`, and is cleared when they go beyond.
// True when `keep` holds them all.
bool StreamScreenFile(Console& console, const std::filesystem::path& path, std::string* keep, std::size_t limit) {
  DosTextFile file;
  file.OpenOrStop(path);
  bool whole = keep != nullptr;
  for (std::string_view piece = file.ReadShown(); !piece.empty(); piece = file.ReadShown()) {
    if (whole && keep->size() + piece.size() <= limit) {
      keep->append(piece);
    } else if (whole) {
      whole = false;
      std::string().swap(*keep);
    }
    console.Write(piece);
  }
  return whole;
}

}  // namespace

int CenteredColumn(std::size_t length) { return 40 - static_cast<int>(length / 2); }

void WriteCentered(Console& console, ColourPair colours, int row, std::string_view text) {
  console.SetColors(colours);
  const int column = CenteredColumn(text.size());
  // Coordinates reach the console as bytes: a column below 1 or a row off
  // the screen is ignored there, and the text goes where the cursor stands.
  console.MoveCursor(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
  console.Write(text);
}

void ShowAnsFile(Console& console, const std::filesystem::path& path) { StreamScreenFile(console, path, nullptr, 0); }

void ScreenFile::Show(Console& console) {
  switch (state_) {
    case Kept::kWhole:
      if (!kept_.empty()) console.WriteRepaint(kept_, repaint_);
      break;
    case Kept::kTooLarge: StreamScreenFile(console, path_, nullptr, 0); break;
    case Kept::kNotYet:
      state_ = StreamScreenFile(console, path_, &kept_, kKeptLimit) ? Kept::kWhole : Kept::kTooLarge;
      break;
  }
}

}  // namespace talovex
