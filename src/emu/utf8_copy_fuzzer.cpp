// Arbitrary bytes into the UTF-8 copy, whole and in pieces of sizes the input
// chooses: the copies must be the same, and every byte that is no part of an
// escape sequence must come out as valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "emu/utf8_copy.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string whole = talovex::Utf8Copy(bytes);
  talovex::Utf8Copier copier;
  std::string pieces;
  for (std::size_t at = 0; at < bytes.size(); at += piece) copier.Copy(bytes.substr(at, piece), pieces);
  if (pieces != whole) std::abort();
  // Without an ESC there is no sequence: all of it is text.
  if (bytes.find('\x1b') == std::string_view::npos) {
    for (std::size_t i = 0; i < whole.size();) {
      const auto lead = static_cast<std::uint8_t>(whole[i]);
      const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
      if (length == 0 || i + length > whole.size()) std::abort();
      for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<std::uint8_t>(whole[i + k]) & 0xC0) != 0x80) std::abort();
      i += length;
    }
  }
  return 0;
}
