#include "emu/utf8_copy.hpp"

#include "emu/cp437.hpp"

namespace talovex {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

bool IsConsoleControl(std::uint8_t byte) {
  return byte == '\r' || byte == '\n' || byte == '\b' || byte == '\t' || byte == '\a' || byte == kEsc;
}

bool IsFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool CanBeInSequence(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

}  // namespace

// An escape sequence is ESC "[", parameter and intermediate bytes (a quoted
// string of a key reassignment included) and a final byte. A byte that
// cannot belong to a sequence ends it before itself, as on the console.
void Utf8Copier::Copy(std::string_view bytes, std::string& out) {
  for (const char ch : bytes) {
    const auto byte = static_cast<std::uint8_t>(ch);
    switch (within_) {
      case Within::Escape:
        within_ = Within::Text;
        if (byte == '[') {
          out.push_back(ch);
          within_ = Within::Sequence;
          continue;
        }
        break;
      case Within::Sequence:
        if (byte == '"') within_ = Within::QuotedString;
        if (IsFinalByte(byte)) within_ = Within::Text;
        if (CanBeInSequence(byte)) {
          out.push_back(ch);
          continue;
        }
        within_ = Within::Text;
        break;
      case Within::QuotedString:
        if (byte == '"') within_ = Within::Sequence;
        out.push_back(ch);
        continue;
      case Within::Text: break;
    }
    if (byte == kEsc) within_ = Within::Escape;
    if ((byte >= 0x20 && byte < 0x7F) || IsConsoleControl(byte)) {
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
