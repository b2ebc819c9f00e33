// What the pictures are drawn in: the glyphs and colours of libansilove's
// code page 437 font. A build with libansilove takes them from it when the
// program first draws (ansilove_face.cpp); a build without it (Windows) has
// them as a table the build took from the build machine's libansilove
// (table_face.cpp, make_face_table.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/stop.hpp"
#include "picture/page_picture.hpp"

namespace talovex {

inline constexpr int kGlyphs = 256;
inline constexpr int kColours = 16;

// Each glyph's rows as bits (the leftmost pixel the highest), each colour as
// 0xRRGGBB.
struct Face {
  std::array<std::array<std::uint8_t, kCellHeight>, kGlyphs> glyphs{};
  std::array<std::uint32_t, kColours> colours{};
};

const Face& TheFace();

[[noreturn]] inline void PictureFailure(std::string_view reason) {
  StopWithMessage(1, "cannot draw the picture: " + std::string(reason));
}

}  // namespace talovex
