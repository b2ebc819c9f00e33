// Code page 437 glyphs the screens draw with, as the bytes that stand for
// them in the console's text.
#pragma once

namespace talovex::glyph {

// The single-line box.
inline constexpr char kTopLeft = '\xDA';
inline constexpr char kTopRight = '\xBF';
inline constexpr char kBottomLeft = '\xC0';
inline constexpr char kBottomRight = '\xD9';
inline constexpr char kHorizontal = '\xC4';
inline constexpr char kVertical = '\xB3';

inline constexpr char kLightShade = '\xB0';
inline constexpr char kFullBlock = '\xDB';
inline constexpr char kUpperHalfBlock = '\xDF';
inline constexpr char kLowerHalfBlock = '\xDC';

}  // namespace talovex::glyph
