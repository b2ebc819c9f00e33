// Small screen operations every screen shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "console/console.hpp"

namespace talovex {

// The column where WriteCentered starts a text of that length; below 1 for
// a text longer than 80, which the console then leaves where the cursor is.
int CenteredColumn(std::size_t length);
// Writes text centred on a row by its length (escape sequences count too).
void WriteCentered(Console& console, ColourPair colours, int row, std::string_view text);
// Copies a prepared ANSI screen file to the console; its line ends never
// reach the screen. A missing file is the I/O error stop.
void ShowAnsFile(Console& console, const std::filesystem::path& path);

}  // namespace talovex
