// Small screen operations every screen shares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "console/console.hpp"

namespace talovex {

// Writes text centred on a row by its length (escape sequences count too).
void WriteCentered(Console& console, std::uint8_t fg, std::uint8_t bg, int row, std::string_view text);
// Copies a prepared ANSI screen file to the console; its line ends never
// reach the screen. A missing file is the I/O error stop.
void ShowAnsFile(Console& console, const std::filesystem::path& path);
// The framed "All Done" box after a kind is built; nothing at all when the
// program was started with parameters, since nobody is there to press Enter.
void ShowAllDone(Console& console, bool started_with_parameters);

}  // namespace talovex
