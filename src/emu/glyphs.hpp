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

// The double-line box.
inline constexpr char kDoubleTopLeft = '\xC9';
inline constexpr char kDoubleTopRight = '\xBB';
inline constexpr char kDoubleBottomLeft = '\xC8';
inline constexpr char kDoubleBottomRight = '\xBC';
inline constexpr char kDoubleHorizontal = '\xCD';
inline constexpr char kDoubleVertical = '\xBA';

// A single line meeting a double rule: the top corners of a single box under
// a double rule, and the ends of a double rule stopped by a single line.
inline constexpr char kDownSingleRightDouble = '\xD5';
inline constexpr char kDownSingleLeftDouble = '\xB8';
inline constexpr char kVerticalSingleLeftDouble = '\xB5';
inline constexpr char kVerticalSingleRightDouble = '\xC6';

inline constexpr char kLightShade = '\xB0';
inline constexpr char kMediumShade = '\xB1';
inline constexpr char kDarkShade = '\xB2';
inline constexpr char kFullBlock = '\xDB';
inline constexpr char kUpperHalfBlock = '\xDF';
inline constexpr char kLowerHalfBlock = '\xDC';
inline constexpr char kLeftHalfBlock = '\xDD';
inline constexpr char kRightHalfBlock = '\xDE';

// Small marks: dots and bullets, stars' points and bubbles.
inline constexpr char kMiddleDot = '\xFA';
inline constexpr char kBullet = '\xF9';
inline constexpr char kSmallSquare = '\xFE';
inline constexpr char kDegree = '\xF8';
inline constexpr char kAlmostEqual = '\xF7';
inline constexpr char kIdentical = '\xF0';

}  // namespace talovex::glyph
