// Screens as PNG pictures in the PC's 8x16 code page 437 font and its 16
// colours, pixel for pixel as libansilove draws them: its glyphs and colours
// are taken from it once (a build without it, for Windows, has them as a
// table the build took from the build machine's), and the cells are drawn and
// packed here, four bits a pixel, and written over zlib. A picture is made of bands of cell rows, each compressed on
// its own, so the bands of one picture can be drawn on several cores and a picture of any height is written band by
// band.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "emu/screen.hpp"

namespace talovex {

inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

// Cells row by row, `columns` to a row. The blink bit is blink, not a bright
// background (iCE colours off): a still picture shows a blinking cell in its
// colours. A failure of the renderer stops the program with its reason.
std::string CellsPng(std::span<const Cell> cells, int columns);
// The whole 80x25 screen: 640x400 pixels.
std::string ScreenPng(const Screen& screen);

// Some rows of cells drawn and compressed: a piece of a picture's data.
struct PngBand {
  std::string deflated;  // ends on a byte boundary and does not end the stream
  std::uint32_t adler = 1;
  std::size_t raw_size = 0;
};
PngBand DrawBand(std::span<const Cell> cells, int columns);

// libansilove's own picture of the cells, which ours equals pixel for pixel
// (in a build with libansilove).
std::string AnsilovePng(std::span<const Cell> cells, int columns);

// A picture written as it is drawn: the start, each band in order, the end.
class PngStream {
 public:
  // The signature, the header and the palette of a picture of that many cells.
  std::string Start(int columns, int rows);
  std::string Band(const PngBand& band);
  std::string Finish();

 private:
  bool first_ = true;
  std::uint32_t adler_ = 1;
};

}  // namespace talovex
