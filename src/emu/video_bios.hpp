// The five video BIOS services the program calls, on display page 0 of the
// emulated screen. They never pass through the console byte stream.
#pragma once

#include <cstdint>

#include "emu/rect.hpp"
#include "emu/screen.hpp"

namespace talovex {

struct BiosCursor {
  int row = 0;  // zero-based, as the BIOS reports them
  int column = 0;
};

inline void HideCursor(Screen& s) { s.shape = kHiddenCursor; }
inline void SetCursorShape(Screen& s, bool large) { s.shape = large ? kLargeCursor : kNormalCursor; }
inline BiosCursor ReadCursorPosition(const Screen& s) { return {s.row, s.column}; }
inline Cell ReadScreenCell(const Screen& s) { return s.At(s.column, s.row); }

// Scroll window up with a count of 0: blanks the window (zero-based; clipped
// to the screen) in the given attribute; the cursor stays.
void ClearWindow(Screen& s, Rect window, std::uint8_t attr);

}  // namespace talovex
