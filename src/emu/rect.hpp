// A rectangle of the screen by its four edges, each inclusive: columns left
// to right, rows top to bottom, counted as the function it goes to counts
// them (from 1 for the console's cursor, from 0 for the video BIOS).
#pragma once

namespace talovex {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left + 1; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace talovex
