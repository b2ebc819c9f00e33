// The PC keyboard as DOS gives its keys: a character code, or 0 followed by
// the scan code of a key that has none (the arrows, Home, F1, ...).
#pragma once

#include <cstdint>

namespace talovex {

inline constexpr std::uint8_t kCtrlC = 3;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEscapeKey = 27;

// The scan codes of the keys read in their two-code form.
namespace scan {
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kPageUp = 0x49;
inline constexpr std::uint8_t kPageDown = 0x51;
inline constexpr std::uint8_t kInsert = 0x52;
inline constexpr std::uint8_t kDelete = 0x53;
inline constexpr std::uint8_t kF1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr std::uint8_t kF11 = 0x85;
inline constexpr std::uint8_t kF12 = 0x86;
inline constexpr std::uint8_t kShiftTab = 0x0F;
}  // namespace scan

}  // namespace talovex
