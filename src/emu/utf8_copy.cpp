#include "emu/utf8_copy.hpp"

#include "emu/cp437.hpp"

namespace talovex {
namespace {

// The controls the console acts on stay as they are; every other byte below
// 0x20, and every one of 0x7F and above, is a glyph on the PC screen.
bool IsConsoleControl(std::uint8_t byte) {
  return byte == '\r' || byte == '\n' || byte == '\b' || byte == '\t' || byte == '\a';
}

}  // namespace

// The bytes of escape sequences, as the console driver's grammar finds them,
// are copied as they stand; the rest is text.
void Utf8Copier::Copy(std::string_view bytes, std::string& out) {
  for (const char ch : bytes) {
    const auto byte = static_cast<std::uint8_t>(ch);
    if (scanner_.Read(byte) != SequenceScanner::Step::kText || (byte >= 0x20 && byte < 0x7F) ||
        IsConsoleControl(byte)) {
      out.push_back(ch);
    } else {
      AppendUtf8(out, Cp437ToUnicode(byte));
    }
  }
}

std::string Utf8Copy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  Utf8Copier().Copy(bytes, out);
  return out;
}

}  // namespace talovex
