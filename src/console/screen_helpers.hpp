// Small screen operations every screen shares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "console/console.hpp"

namespace talovex {

// Writes text centred on a row by its length (escape sequences count too).
void WriteCentered(Console& console, ColourPair colours, int row, std::string_view text);
// Copies a prepared ANSI screen file to the console; its line ends never
// reach the screen. A missing file is the I/O error stop.
void ShowAnsFile(Console& console, const std::filesystem::path& path);

}  // namespace talovex
