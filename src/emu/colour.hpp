// The PC's colours: the sixteen text colours, the attribute byte they make,
// and how the ANSI colour sequences name them. The console, the capture, the
// console driver and the terminal renderer all spell colours with these.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace talovex {

// Foregrounds 0..15; a background is one of the first eight.
enum Colour : std::uint8_t {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};

// The colours' names, as messages and legends spell them.
inline constexpr std::array<std::string_view, 16> kColourNames = {
    "black",     "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white",
};
constexpr std::string_view ColourName(std::uint8_t colour) { return kColourNames[colour & 15]; }

// A foreground on a background, as the screens are described: 15/1 is white
// on blue.
struct ColourPair {
  std::uint8_t fg;
  std::uint8_t bg;
};

// The attribute byte of a cell: bits 0-3 the foreground (bit 3 its bright
// half), bits 4-6 the background, bit 7 blink.
inline constexpr std::uint8_t kBrightBit = 0x08;
inline constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t Attribute(std::uint8_t fg, std::uint8_t bg) {
  return static_cast<std::uint8_t>(((bg & 7) << 4) | (fg & 15));
}
constexpr std::uint8_t ForegroundOf(std::uint8_t attr) { return attr & 0x0F; }
constexpr std::uint8_t BackgroundOf(std::uint8_t attr) { return (attr >> 4) & 0x07; }

// ANSI numbers its eight colours red, green, yellow, blue, ...; the PC blue,
// green, cyan, red, ...: red and blue trade places. The one table turns
// either numbering into the other.
inline constexpr std::array<std::uint8_t, 8> kPcAnsiSwap = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint8_t AnsiColour(std::uint8_t pc_colour) { return kPcAnsiSwap[pc_colour & 7]; }
constexpr std::uint8_t PcColour(std::uint8_t ansi_colour) { return kPcAnsiSwap[ansi_colour & 7]; }

// The SGR parameters the DOS console driver knows.
inline constexpr int kSgrReset = 0;
inline constexpr int kSgrBold = 1;       // the bright half of the foregrounds
inline constexpr int kSgrUnderline = 4;  // shown as blue on a colour adapter
inline constexpr int kSgrBlink = 5;
inline constexpr int kSgrReverse = 7;
inline constexpr int kSgrConcealed = 8;
inline constexpr int kSgrForeground = 30;  // 30..37: plus the ANSI colour number
inline constexpr int kSgrBackground = 40;  // 40..47

// Fragments of the colour sequences as the program writes them.
inline constexpr std::string_view kSequenceStart = "\x1b[";  // ESC [, the CSI
inline constexpr std::string_view kResetSequence = "\x1b[0m";
inline constexpr std::string_view kBlinkSequence = "\x1b[5m";
// The SGR parameter of a colour's low three bits as text: "30" for black,
// "34" for blue, ...; "40", "44", ... as a background.
constexpr std::string_view ForegroundParameter(std::uint8_t colour) {
  return std::string_view("3031323334353637").substr(2 * AnsiColour(colour), 2);
}
constexpr std::string_view BackgroundParameter(std::uint8_t colour) {
  return std::string_view("4041424344454647").substr(2 * AnsiColour(colour), 2);
}
// "1" for a bright foreground, "0" (which also resets everything) for a dark one.
constexpr std::string_view IntensityParameter(std::uint8_t colour) { return (colour & kBrightBit) ? "1" : "0"; }

// A short sequence put together at compile time from the fragments above.
struct Sequence {
  char bytes[16] = {};
  std::uint8_t size = 0;
  constexpr Sequence& operator+=(std::string_view text) {
    for (const char ch : text) bytes[size++] = ch;
    return *this;
  }
  constexpr std::string_view view() const { return {bytes, size}; }
};

}  // namespace talovex
