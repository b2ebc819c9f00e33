// A screen file of the program as the program shows it (its line ends
// dropped, up to a Ctrl-Z), read in pieces of bounded size however long its
// lines are, and what an ANSI viewer, editor or terminal that takes the file
// as it stands would show differently: bytes below 0x20 other than ESC, CR
// and LF, which such a program takes as controls, and line ends after which
// the art goes on without placing the cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "emu/screen.hpp"
#include "emu/screen_file.hpp"

namespace talovex {

// A cell of the screen, counted from 1.
struct ScreenPlace {
  int row;
  int column;
  friend bool operator==(const ScreenPlace&, const ScreenPlace&) = default;
};

struct ArtControlByte {
  std::uint8_t byte;
  ScreenPlace place;  // where the program draws it, or where it acts
  std::size_t line;   // of the file, counting from 1
};

enum class LineBreak : std::uint8_t {
  kLineEnd,     // a CR LF or a CR, which the program drops
  kLineFeed,    // an LF without a CR: the program goes down a row in the same column
  kInSequence,  // a CR LF or a CR inside an escape sequence, which the program joins
  kAfterWrap,   // a CR LF or a CR right after a row filled to column 80 (counted in editor_rows)
};

// A line end that breaks a row: what follows it is drawn before any cursor
// placement, so the program and a viewer (which goes on at the start of
// another row) draw it in different places.
struct ArtLineEnd {
  ScreenPlace place;  // the program's cursor there, where it goes on
  std::size_t line;   // the line of the file it ends, or holds it (an LF)
  LineBreak kind;
  friend bool operator==(const ArtLineEnd&, const ArtLineEnd&) = default;
};

// Of each kind of problem the first ones are kept with their places, the
// rest only counted, so any file is scanned in bounded memory.
inline constexpr std::size_t kArtProblemsKept = 20;

struct ArtScan {
  Screen screen;  // as the program shows the file on a blank screen
  std::vector<ArtControlByte> control_bytes;
  std::size_t control_byte_count = 0;
  std::vector<ArtLineEnd> broken_rows;
  std::size_t broken_row_count = 0;
  // Line ends right after a row was filled to column 80, so the cursor has
  // wrapped already, as an ANSI editor saves its rows: the program drops
  // them, a viewer that wraps late goes to the same place, but a console
  // that wraps at once and takes the line end adds a blank row.
  std::size_t editor_rows = 0;
  std::size_t first_editor_row_line = 0;
  // The first line of the file where the screen scrolled up (a glyph in
  // column 80 of row 25, or a line feed on row 25): the top row is lost.
  std::optional<std::size_t> scroll_line;
  // The first line of the file that clears the screen over art drawn before.
  std::optional<std::size_t> clear_line;
};

// Where a screen file's text ends and what stands behind it.
struct ScreenFileTail {
  std::uintmax_t size = 0;
  // The offset of the first Ctrl-Z, where the program stops reading.
  std::optional<std::uintmax_t> end_of_text;
  std::optional<SauceTail> sauce;
  // Bytes after the first Ctrl-Z that are neither the SAUCE record and its
  // comment block nor padding (NULs and further Ctrl-Zs): art never drawn.
  std::uintmax_t lost_bytes = 0;
};

// False (errno set) when the file cannot be opened; a failed read is the I/O
// error stop.
bool ReadScreenFileTail(const std::filesystem::path& path, ScreenFileTail& tail);

// False (errno set) when the file cannot be opened; a failed read is the I/O
// error stop. With `text_end`, the text ends there at the latest, as at a
// Ctrl-Z: the picture without the SAUCE record behind it.
bool ScanScreenFile(const std::filesystem::path& path, ArtScan& scan,
                    std::optional<std::uintmax_t> text_end = std::nullopt);

}  // namespace talovex
