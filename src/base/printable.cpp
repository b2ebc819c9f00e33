#include "base/printable.hpp"

#include <cstdint>

namespace talovex {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendEscaped(std::string& shown, std::uint8_t byte) {
  shown += "\\x";
  shown.push_back(kHex[byte >> 4]);
  shown.push_back(kHex[byte & 0x0F]);
}

bool Continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at the start of `text`, or 0.
std::size_t Utf8Length(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if (!Continuation(static_cast<std::uint8_t>(text[i]))) return 0;
  // Overlong forms, surrogates and code points past U+10FFFF are no characters.
  const auto second = static_cast<std::uint8_t>(text[1]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

bool Control(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F); }

std::uint32_t CodePoint(std::string_view character) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(character[i])); };
  switch (character.size()) {
    case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    case 4: return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    default: return byte(0);
  }
}

// The C1 controls, and the marks that turn the direction of the text after
// them: a name holding U+202E shows its end reversed, so a message could be
// made to read as another file.
bool ControlCharacter(std::uint32_t code) {
  return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<std::uint8_t>(text[0]);
    const std::size_t utf8 = byte >= 0x80 ? Utf8Length(text) : 0;
    const std::size_t length = utf8 == 0 ? 1 : utf8;
    if (utf8 == 0 ? Control(byte) : ControlCharacter(CodePoint(text.substr(0, length)))) {
      for (std::size_t i = 0; i < length; ++i) AppendEscaped(shown, static_cast<std::uint8_t>(text[i]));
    } else {
      shown.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return shown;
}

}  // namespace talovex
