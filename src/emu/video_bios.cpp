#include "emu/video_bios.hpp"

#include <algorithm>

namespace talovex {

void ClearWindow(Screen& s, int top, int left, int bottom, int right, std::uint8_t attr) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kColumns - 1);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) s.Put(c, r, Cell{' ', attr});
}

}  // namespace talovex
