// Drawing on an 80x25 PC text screen and writing it as a screen file that
// the program shows with its own console driver.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "emu/screen.hpp"

namespace talovex::art {

constexpr std::uint8_t Attr(int fg, int bg) { return static_cast<std::uint8_t>(((bg & 7) << 4) | (fg & 15)); }

// PC colours by name, as the screens are described.
enum Colour : int {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};

constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kUpperHalf = 0xDF;
constexpr std::uint8_t kLowerHalf = 0xDC;
constexpr std::uint8_t kLeftHalf = 0xDD;
constexpr std::uint8_t kRightHalf = 0xDE;
constexpr std::uint8_t kLightShade = 0xB0;
constexpr std::uint8_t kMediumShade = 0xB1;
constexpr std::uint8_t kDarkShade = 0xB2;

struct BoxChars {
  std::uint8_t top_left, top, top_right, side, bottom_left, bottom, bottom_right;
};
constexpr BoxChars kSingleBox{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9};
constexpr BoxChars kDoubleBox{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xCD, 0xBC};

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
  explicit Canvas(std::uint8_t attr = Attr(kLightGrey, kBlack)) { Fill(1, 1, kColumns, kRows, ' ', attr); }

  bool Inside(int col, int row) const { return col >= 1 && col <= kColumns && row >= 1 && row <= kRows; }
  const Cell& At(int col, int row) const { return screen_.At(col - 1, row - 1); }
  std::uint8_t Background(int col, int row) const { return Inside(col, row) ? (At(col, row).attr >> 4) & 7 : 0; }

  void Put(int col, int row, std::uint8_t ch, std::uint8_t attr) {
    if (Inside(col, row)) screen_.At(col - 1, row - 1) = Cell{ch, attr};
  }
  // Changes the foreground and glyph, keeping the background already there.
  void PutOver(int col, int row, std::uint8_t ch, int fg) {
    if (Inside(col, row)) Put(col, row, ch, Attr(fg, Background(col, row)));
  }
  void Text(int col, int row, std::string_view text, std::uint8_t attr) {
    for (const char ch : text) Put(col++, row, static_cast<std::uint8_t>(ch), attr);
  }
  void TextOver(int col, int row, std::string_view text, int fg) {
    for (const char ch : text) PutOver(col++, row, static_cast<std::uint8_t>(ch), fg);
  }
  void Centre(int left, int right, int row, std::string_view text, std::uint8_t attr) {
    Text(left + (right - left + 1 - static_cast<int>(text.size())) / 2, row, text, attr);
  }
  void Fill(int left, int top, int right, int bottom, std::uint8_t ch, std::uint8_t attr) {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) Put(c, r, ch, attr);
  }
  void Box(int left, int top, int right, int bottom, const BoxChars& box, std::uint8_t attr) {
    for (int c = left + 1; c < right; ++c) {
      Put(c, top, box.top, attr);
      Put(c, bottom, box.bottom, attr);
    }
    for (int r = top + 1; r < bottom; ++r) {
      Put(left, r, box.side, attr);
      Put(right, r, box.side, attr);
    }
    Put(left, top, box.top_left, attr);
    Put(right, top, box.top_right, attr);
    Put(left, bottom, box.bottom_left, attr);
    Put(right, bottom, box.bottom_right, attr);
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
  const int fg = cell.attr & 15;
  const int bg = (cell.attr >> 4) & 7;
  switch (cell.ch) {
    case kFullBlock: return fg;
    case kUpperHalf: return upper ? fg : bg;
    case kLowerHalf: return upper ? bg : fg;
    default: return bg;
  }
}

inline void Canvas::Pixel(int x, int y, int colour) {
  const int col = x;
  const int row = y / 2 + 1;
  if (colour < 0 || !Inside(col, row)) return;
  const bool upper = (y % 2) == 0;
  int top = upper ? colour : HalfColour(col, row, true);
  int bottom = upper ? HalfColour(col, row, false) : colour;
  if (top == bottom) {
    if (top < 8) {
      Put(col, row, ' ', Attr(kBlack, top));
    } else {
      Put(col, row, kFullBlock, Attr(top, kBlack));
    }
    return;
  }
  // The background holds only the dark eight: the bright half goes in front.
  if (bottom < 8) {
    Put(col, row, kUpperHalf, Attr(top, bottom));
  } else if (top < 8) {
    Put(col, row, kLowerHalf, Attr(bottom, top));
  } else {
    Put(col, row, upper ? kUpperHalf : kLowerHalf, Attr(colour, (upper ? bottom : top) & 7));
  }
}

inline std::string SgrChange(std::uint8_t from, std::uint8_t to, bool known) {
  const int fg = to & 15;
  const int bg = (to >> 4) & 7;
  static constexpr char kAnsi[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
  std::string params;
  const bool reset = !known || ((from & 8) && !(to & 8));
  if (reset) params = "0;";
  if ((fg & 8) && (reset || !(from & 8))) params += "1;";
  if (reset ? (fg & 7) != 7 : (fg & 7) != (from & 7)) params += std::string("3") + kAnsi[fg & 7] + ";";
  if (reset ? bg != 0 : bg != ((from >> 4) & 7)) params += std::string("4") + kAnsi[bg] + ";";
  if (params.empty()) return {};
  params.pop_back();
  return "\x1b[" + params + "m";
}

// Glyphs whose codes a terminal or the program's file reader takes as more
// than a glyph: everything below the blank (the CP437 pictures of 0x01 to
// 0x1F are controls elsewhere) and DEL, which terminals drop.
inline bool IsControlGlyph(std::uint8_t ch) { return ch < 0x20 || ch == 0x7F; }

inline std::string CursorTo(int col, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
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
  std::uint8_t attr = 0x07;
  bool attr_known = false;
  const Cell corner = canvas.At(kColumns, kRows);
  Cell blank{' ', 0x07};
  if (encoding.clear) {
    line = SgrChange(0, corner.attr, false) + "\x1b[2J";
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
  line += "\x1b[0m";
  end_line();
  const std::size_t text_size = file.size();
  return file + '\x1a' + SauceRecord(encoding.title, rows, text_size);
}

}  // namespace talovex::art
