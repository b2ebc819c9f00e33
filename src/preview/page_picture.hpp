// Screens as PNG pictures, drawn by libansilove in the PC's 8x16 code page
// 437 font and its 16 colours.
#pragma once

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

}  // namespace talovex
