#include "preview/utf8_copy.hpp"

#include <cstdint>

#include "emu/cp437.hpp"

namespace talovex {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

bool IsConsoleControl(std::uint8_t byte) {
  return byte == '\r' || byte == '\n' || byte == '\b' || byte == '\t' || byte == '\a' || byte == kEsc;
}

// Where the escape sequence that starts at `at` ends: ESC "[", parameter and
// intermediate bytes (a quoted string of a key reassignment included), and a
// final byte. A byte that cannot belong to a sequence ends it before itself,
// as on the console.
std::size_t SequenceEnd(std::string_view bytes, std::size_t at) {
  std::size_t i = at + 1;
  if (i >= bytes.size() || bytes[i] != '[') return i;
  ++i;
  bool quoted = false;
  for (; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (byte >= 0x40 && byte <= 0x7E) return i + 1;
    if (byte < 0x20 || byte > 0x7E) return i;
  }
  return i;
}

}  // namespace

std::string Utf8Copy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte == kEsc) {
      const std::size_t end = SequenceEnd(bytes, i);
      out.append(bytes.substr(i, end - i));
      i = end;
      continue;
    }
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(static_cast<char>(byte));
    } else if (IsConsoleControl(byte)) {
      out.push_back(static_cast<char>(byte));
    } else {
      AppendUtf8(out, Cp437ToUnicode(byte));
    }
    ++i;
  }
  return out;
}

}  // namespace talovex
