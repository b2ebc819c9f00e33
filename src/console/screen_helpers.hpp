// Small screen operations every screen shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace talovex {

// The column where WriteCentered starts a text of that length; below 1 for
// a text longer than 80, which the console then leaves where the cursor is.
int CenteredColumn(std::size_t length);
// Writes text centred on a row by its length (escape sequences count too).
void WriteCentered(Console& console, ColourPair colours, int row, std::string_view text);
// Copies a prepared ANSI screen file to the console; its line ends never
// reach the screen. A missing file is the I/O error stop. The file streams
// through in pieces, so a line of any length takes no more memory than a
// short one.
void ShowAnsFile(Console& console, const std::filesystem::path& path);

// A screen file shown again and again, as a composer shows its template on
// every page: read once, at the first showing, and its shown bytes kept when
// they are small, so the later showings write the same bytes without reading
// the file anew (and, when the file clears the screen first, set the screen
// it painted the last time). A larger file is read and streamed again at
// every showing.
class ScreenFile {
 public:
  static constexpr std::size_t kKeptLimit = 1 << 20;

  explicit ScreenFile(std::filesystem::path path) : path_(std::move(path)) {}
  // As ShowAnsFile does.
  void Show(Console& console);
  const std::filesystem::path& path() const { return path_; }

 private:
  enum class Kept : std::uint8_t { kNotYet, kWhole, kTooLarge };
  std::filesystem::path path_;
  std::string kept_;
  Kept state_ = Kept::kNotYet;
  Console::Repaint repaint_;
};

}  // namespace talovex
