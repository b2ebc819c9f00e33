// A screen as a screen file: the bytes the program's console driver, and any
// ANSI viewer or editor, draw alike, with the SAUCE record that ANSI editors
// and archives read behind the Ctrl-Z where the program stops.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "emu/screen.hpp"

namespace talovex {

inline constexpr char kEndOfText = '\x1a';  // Ctrl-Z: the program reads no further

// The font drawn 8 pixels wide, as the program's own pictures draw it.
inline constexpr std::uint8_t kSauceEightPixelFont = 0x02;

// The fields of a SAUCE00 record that a screen file carries.
struct Sauce {
  std::string title;   // at most 35 characters
  std::string author;  // at most 20
  std::string group;   // at most 20
  std::string date;    // CCYYMMDD
  int rows = kRows;
  std::uint8_t flags = kSauceEightPixelFont;  // blink as blink, no aspect ratio asked for
  std::string font = "IBM VGA";
  // The comment block's 64-byte lines, as they stand.
  std::string comments;
  friend bool operator==(const Sauce&, const Sauce&) = default;
};

inline constexpr std::size_t kSauceSize = 128;
inline constexpr std::size_t kSauceCommentLine = 64;
inline constexpr std::string_view kSauceCommentId = "COMNT";

// The record (and its comment block before it) for a text of `text_size`
// bytes: ANSI characters, 80 columns; a field too long is cut.
std::string EncodeSauce(const Sauce& sauce, std::size_t text_size);

// Where a file's SAUCE record and comment block begin, read from its end.
struct SauceTail {
  Sauce sauce;
  std::size_t start;      // offset of the comment block, or of the record without one
  std::size_t text_size;  // as the record gives it
};
// `tail` is the end of a file of `file_size` bytes (at least the last
// 128 bytes, more to hold a comment block); nothing when there is no record.
std::optional<SauceTail> DecodeSauce(std::string_view tail, std::size_t file_size);

// How a screen becomes a screen file.
struct ScreenFileEncoding {
  // Clear the screen first, in the attribute of the bottom right cell, which
  // is then never written: a glyph there would scroll the screen.
  bool clear = true;
  // Rows below this one are not written, so whatever the screen shows there
  // stays.
  int last_row = kRows;
  // The record behind the text; its rows are set to the rows written.
  Sauce sauce;
};

// Glyphs whose codes a terminal or the program's file reader takes as more
// than a glyph: everything below the blank (the CP437 pictures of 0x01 to
// 0x1F are controls elsewhere) and DEL, which terminals drop.
inline bool IsControlGlyph(std::uint8_t ch) { return ch < 0x20 || ch == 0x7F; }

// The screen file: every row placed by a cursor sequence, colours only where
// they change, lines of at most 255 bytes, each ended by CR LF and each
// starting by placing the cursor, so that no viewer's line end moves what
// follows. After the text, a Ctrl-Z and the SAUCE record. A control glyph
// is refused (std::invalid_argument, its row and column in the message).
std::string EncodeScreenFile(const Screen& screen, const ScreenFileEncoding& encoding);

// The colour sequence that turns attribute `from` into `to`, empty when
// nothing changes. Without a known `from`, from a bright foreground to a
// dark one or from a blinking cell to a steady one (only a reset clears the
// bold and the blink), it starts with a reset, which leaves the default light
// grey on black.
std::string SgrChange(std::uint8_t from, std::uint8_t to, bool known);

std::string CursorTo(int col, int row);

}  // namespace talovex
