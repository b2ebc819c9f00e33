// Turns the painted menu page (screen rows 1 to 21) into one page of ANSI
// text, read back cell by cell, and appends it to an open display file.
#pragma once

#include "console/console.hpp"
#include "dos/display_file.hpp"
#include "emu/page_geometry.hpp"

namespace talovex {

// The most bytes a page can take: a colour change at every cell.
inline constexpr std::size_t kLargestCapturedPage = 18'679;

// Leaves rows 1-24 as they were, row 25 blank, the cursor hidden at column 1
// of row 25 and the colours light green on black. The page ends without a
// line end, so what the caller writes next continues its last line.
void CaptureScreen(Console& console, DisplayFile& file);

}  // namespace talovex
