#include <cstddef>

#include "picture/face_table.hpp"  // made by make_face_table in the build folder
#include "picture/picture_face.hpp"

namespace talovex {
namespace {

constexpr Face TableFace() {
  Face face;
  for (std::size_t ch = 0; ch < face.glyphs.size(); ++ch)
    for (std::size_t y = 0; y < face.glyphs[ch].size(); ++y) face.glyphs[ch][y] = face_table::kGlyphRows[ch][y];
  for (std::size_t colour = 0; colour < face.colours.size(); ++colour)
    face.colours[colour] = face_table::kColours[colour];
  return face;
}

constexpr Face kTableFace = TableFace();

}  // namespace

// The build machine's libansilove's glyphs and colours, as the build took them.
const Face& TheFace() { return kTableFace; }

}  // namespace talovex
