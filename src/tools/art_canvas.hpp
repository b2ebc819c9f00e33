// Drawing on an 80x25 PC text screen and writing it as a screen file that
// the program shows with its own console driver.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "emu/colour.hpp"
#include "emu/glyphs.hpp"
#include "emu/rect.hpp"
#include "emu/screen.hpp"

namespace talovex::art {

// The glyphs of a box's frame.
struct BoxGlyphs {
  char top_left, top, top_right, side, bottom_left, bottom, bottom_right;
};
constexpr BoxGlyphs kSingleBox{glyph::kTopLeft,    glyph::kHorizontal, glyph::kTopRight,   glyph::kVertical,
                               glyph::kBottomLeft, glyph::kHorizontal, glyph::kBottomRight};
constexpr BoxGlyphs kDoubleBox{glyph::kDoubleTopLeft,    glyph::kDoubleHorizontal, glyph::kDoubleTopRight,
                               glyph::kDoubleVertical,   glyph::kDoubleBottomLeft, glyph::kDoubleHorizontal,
                               glyph::kDoubleBottomRight};

// A stable pseudo-random number for a place, so a picture is the same on
// every build.
constexpr std::uint32_t Noise(int x, int y, int salt = 0) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Coordinates are 1-based (column, row) as the console counts; anything
// outside the screen is clipped.
class Canvas {
 public:
  explicit Canvas(std::uint8_t attr = kDefaultAttribute) { Fill({1, 1, kColumns, kRows}, ' ', attr); }

  bool Inside(int col, int row) const { return col >= 1 && col <= kColumns && row >= 1 && row <= kRows; }
  const Cell& At(int col, int row) const { return screen_.At(col - 1, row - 1); }
  std::uint8_t Background(int col, int row) const {
    return Inside(col, row) ? BackgroundOf(At(col, row).attr) : std::uint8_t{kBlack};
  }

  void Put(int col, int row, char ch, std::uint8_t attr) {
    if (Inside(col, row)) screen_.At(col - 1, row - 1) = Cell{static_cast<std::uint8_t>(ch), attr};
  }
  // Changes the foreground and glyph, keeping the background already there.
  void PutOver(int col, int row, char ch, std::uint8_t fg) {
    if (Inside(col, row)) Put(col, row, ch, Attribute(fg, Background(col, row)));
  }
  void Text(int col, int row, std::string_view text, std::uint8_t attr) {
    for (const char ch : text) Put(col++, row, ch, attr);
  }
  void TextOver(int col, int row, std::string_view text, std::uint8_t fg) {
    for (const char ch : text) PutOver(col++, row, ch, fg);
  }
  void Centre(int left, int right, int row, std::string_view text, std::uint8_t attr) {
    Text(left + (right - left + 1 - static_cast<int>(text.size())) / 2, row, text, attr);
  }
  void Fill(const Rect& area, char ch, std::uint8_t attr) {
    for (int r = area.top; r <= area.bottom; ++r)
      for (int c = area.left; c <= area.right; ++c) Put(c, r, ch, attr);
  }
  void Box(const Rect& frame, const BoxGlyphs& box, std::uint8_t attr) {
    for (int c = frame.left + 1; c < frame.right; ++c) {
      Put(c, frame.top, box.top, attr);
      Put(c, frame.bottom, box.bottom, attr);
    }
    for (int r = frame.top + 1; r < frame.bottom; ++r) {
      Put(frame.left, r, box.side, attr);
      Put(frame.right, r, box.side, attr);
    }
    Put(frame.left, frame.top, box.top_left, attr);
    Put(frame.right, frame.top, box.top_right, attr);
    Put(frame.left, frame.bottom, box.bottom_left, attr);
    Put(frame.right, frame.bottom, box.bottom_right, attr);
  }

  // Half-block pixels: pixel row y is the upper (even) or lower (odd) half of
  // screen row y / 2 + 1. A colour of -1 leaves the half as it is.
  void Pixel(int x, int y, int colour);

  const Screen& screen() const { return screen_; }

 private:
  // The colour a half of a cell shows now.
  int HalfColour(int col, int row, bool upper) const;
  Screen screen_;
};

// How a canvas becomes a screen file.
struct Encoding {
  // Clear the screen first, in the attribute of the bottom right cell, which
  // is then never written: a glyph there would scroll the screen.
  bool clear = true;
  // Rows below this one are not written, so whatever the screen shows there
  // stays.
  int last_row = kRows;
  // The picture's name in its SAUCE record, at most 35 characters.
  std::string_view title = "TaloVex screen";
};

// The screen file: every row placed by a cursor sequence, colours only where
// they change, lines of at most 255 bytes, each ended by CR LF and each
// starting by placing the cursor, so that no viewer's line end moves what
// follows. After the text, a Ctrl-Z and the SAUCE record that ANSI editors
// and archives read; the program stops reading at the Ctrl-Z.
std::string EncodeScreenFile(const Canvas& canvas, const Encoding& encoding = {});

// ---------------------------------------------------------------------------

inline int Canvas::HalfColour(int col, int row, bool upper) const {
  const Cell& cell = At(col, row);
  const int fg = ForegroundOf(cell.attr);
  const int bg = BackgroundOf(cell.attr);
  switch (static_cast<char>(cell.ch)) {
    case glyph::kFullBlock: return fg;
    case glyph::kUpperHalfBlock: return upper ? fg : bg;
    case glyph::kLowerHalfBlock: return upper ? bg : fg;
    default: return bg;
  }
}

inline void Canvas::Pixel(int x, int y, int colour) {
  const int col = x;
  const int row = y / 2 + 1;
  if (colour < 0 || !Inside(col, row)) return;
  const bool upper = (y % 2) == 0;
  const auto top = static_cast<std::uint8_t>(upper ? colour : HalfColour(col, row, true));
  const auto bottom = static_cast<std::uint8_t>(upper ? HalfColour(col, row, false) : colour);
  const auto dark = [](std::uint8_t half) { return !(half & kBrightBit); };
  if (top == bottom) {
    if (dark(top)) {
      Put(col, row, ' ', Attribute(kBlack, top));
    } else {
      Put(col, row, glyph::kFullBlock, Attribute(top, kBlack));
    }
    return;
  }
  // The background holds only the dark eight: the bright half goes in front.
  if (dark(bottom)) {
    Put(col, row, glyph::kUpperHalfBlock, Attribute(top, bottom));
  } else if (dark(top)) {
    Put(col, row, glyph::kLowerHalfBlock, Attribute(bottom, top));
  } else {
    Put(col, row, upper ? glyph::kUpperHalfBlock : glyph::kLowerHalfBlock,
        Attribute(static_cast<std::uint8_t>(colour), upper ? bottom : top));
  }
}

// The colour sequence that turns attribute `from` into `to`, empty when
// nothing changes. Without a known `from`, or from a bright foreground to a
// dark one (only a reset clears the bold), it starts with a reset, which
// leaves the default light grey on black.
inline std::string SgrChange(std::uint8_t from, std::uint8_t to, bool known) {
  const std::uint8_t fg = ForegroundOf(to);
  const std::uint8_t bg = BackgroundOf(to);
  const auto bright = [](std::uint8_t attr) { return (attr & kBrightBit) != 0; };
  const auto hue = [](std::uint8_t colour) { return colour & ~kBrightBit; };
  const bool reset = !known || (bright(from) && !bright(to));
  const std::uint8_t now = reset ? kDefaultAttribute : from;
  std::string params;
  const auto add = [&params](std::string_view param) {
    params += param;
    params += ';';
  };
  if (reset) add(std::to_string(kSgrReset));
  if (bright(fg) && !bright(now)) add(std::to_string(kSgrBold));
  if (hue(fg) != hue(ForegroundOf(now))) add(ForegroundParameter(fg));
  if (bg != BackgroundOf(now)) add(BackgroundParameter(bg));
  if (params.empty()) return {};
  params.back() = 'm';
  return std::string(kSequenceStart) + params;
}

// Glyphs whose codes a terminal or the program's file reader takes as more
// than a glyph: everything below the blank (the CP437 pictures of 0x01 to
// 0x1F are controls elsewhere) and DEL, which terminals drop.
inline bool IsControlGlyph(std::uint8_t ch) { return ch < 0x20 || ch == 0x7F; }

inline std::string CursorTo(int col, int row) {
  return std::string(kSequenceStart) + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// The standard 128-byte SAUCE00 record, behind the Ctrl-Z that ends the
// text: a picture of ANSI characters, 80 columns wide, in the IBM VGA font
// drawn 8 pixels wide (as the program's own pictures draw it), blink as
// blink, no comment block.
inline std::string SauceRecord(std::string_view title, int rows, std::size_t text_size) {
  // The day the art was drawn; a fixed date keeps the files the same on
  // every build.
  constexpr std::string_view kDate = "20261222";
  constexpr std::uint8_t kCharacterData = 1, kAnsiFile = 1, kEightPixelFont = 0x02;
  if (title.size() > 35) throw std::invalid_argument("SAUCE title longer than 35 characters: " + std::string(title));
  auto field = [](std::string_view text, std::size_t size, char pad) {
    std::string out(text);
    out.resize(size, pad);
    return out;
  };
  auto little_endian = [](std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
  };
  std::string record = "SAUCE00";
  record += field(title, 35, ' ');
  record += field("TaloVex", 20, ' ');
  record += field("", 20, ' ');  // group
  record += kDate;
  record += little_endian(static_cast<std::uint32_t>(text_size), 4);
  record.push_back(static_cast<char>(kCharacterData));
  record.push_back(static_cast<char>(kAnsiFile));
  record += little_endian(kColumns, 2);
  record += little_endian(static_cast<std::uint32_t>(rows), 2);
  record += little_endian(0, 4);  // TInfo3, TInfo4
  record.push_back('\0');         // no comment lines
  record.push_back(static_cast<char>(kEightPixelFont));
  record += field("IBM VGA", 22, '\0');
  return record;
}

inline std::string EncodeScreenFile(const Canvas& canvas, const Encoding& encoding) {
  constexpr std::size_t kLineLimit = 255;
  std::string file;
  std::string line;
  auto end_line = [&] {
    file += line;
    file += "\r\n";
    line.clear();
  };
  std::uint8_t attr = kDefaultAttribute;
  bool attr_known = false;
  const Cell corner = canvas.At(kColumns, kRows);
  Cell blank{' ', kDefaultAttribute};
  if (encoding.clear) {
    line = SgrChange(kDefaultAttribute, corner.attr, false) + std::string(kSequenceStart) + "2J";
    attr = corner.attr;
    attr_known = true;
    blank = Cell{' ', corner.attr};
  }
  const int rows = std::min(encoding.last_row, kRows);
  for (int row = 1; row <= rows; ++row) {
    int last = kColumns;
    if (encoding.clear) {
      // What the clear already shows needs no writing at the end of a row.
      while (last >= 1 && canvas.At(last, row) == blank) --last;
    }
    if (row == kRows) last = std::min(last, kColumns - 1);
    if (last < 1) continue;
    if (line.size() + CursorTo(1, row).size() > kLineLimit) end_line();
    line += CursorTo(1, row);
    for (int col = 1; col <= last; ++col) {
      const Cell& cell = canvas.At(col, row);
      if (IsControlGlyph(cell.ch))
        throw std::invalid_argument("glyph " + std::to_string(cell.ch) + " at column " + std::to_string(col) +
                                    ", row " + std::to_string(row) +
                                    " is a control byte in a terminal: draw it with another glyph");
      std::string piece = SgrChange(attr, cell.attr, attr_known);
      attr = cell.attr;
      attr_known = true;
      piece.push_back(static_cast<char>(cell.ch));
      // A row too long for one line goes on in the next, placed anew.
      if (line.size() + piece.size() > kLineLimit) {
        end_line();
        line = CursorTo(col, row);
      }
      line += piece;
    }
    end_line();
  }
  line += kResetSequence;
  end_line();
  const std::size_t text_size = file.size();
  return file + '\x1a' + SauceRecord(encoding.title, rows, text_size);
}

}  // namespace talovex::art
