#include "emu/video_bios.hpp"

#include <algorithm>

namespace talovex {

void ClearWindow(Screen& s, Rect window, std::uint8_t attr) {
  const int top = std::max(window.top, 0);
  const int left = std::max(window.left, 0);
  const int bottom = std::min(window.bottom, kRows - 1);
  const int right = std::min(window.right, kColumns - 1);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) s.Put(c, r, Cell{' ', attr});
}

}  // namespace talovex
