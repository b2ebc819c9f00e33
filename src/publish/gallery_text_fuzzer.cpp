// Arbitrary names into the gallery's text, link and script escaping: the
// text must hold no markup character and no control byte, every "&" must
// begin one of the entities written, a link only unreserved bytes, slashes
// and "%XX", and a script's string must be one literal, with no control
// byte, "<" or line separator, that reads back as the bytes given.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "publish/gallery.hpp"

namespace {

bool IsHex(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'); }

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  std::abort();
}

// The literal read as JavaScript reads the escapes it may hold.
std::string ReadBack(std::string_view literal) {
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') std::abort();
  std::string bytes;
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(literal[i]);
    if (byte < 0x20 || byte == 0x7F || literal[i] == '<' || literal[i] == '"') std::abort();
    if (literal.substr(i, 3) == "\u2028" || literal.substr(i, 3) == "\u2029") std::abort();
    if (literal[i] != '\\') {
      bytes.push_back(literal[i]);
      continue;
    }
    const char escape = literal.at(++i);
    if (escape == '"' || escape == '\\') {
      bytes.push_back(escape);
    } else if (escape == 'n') {
      bytes.push_back('\n');
    } else if (escape == 'u' && literal.substr(i + 1, 2) == "00") {
      bytes.push_back(static_cast<char>(HexValue(literal.at(i + 3)) * 16 + HexValue(literal.at(i + 4))));
      i += 4;
    } else if (escape == 'u' && (literal.substr(i + 1, 4) == "2028" || literal.substr(i + 1, 4) == "2029")) {
      bytes += literal[i + 4] == '8' ? "\u2028" : "\u2029";
      i += 4;
    } else {
      std::abort();
    }
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::string text = talovex::HtmlText(name);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte < 0x20 || byte == 0x7F || text[i] == '<' || text[i] == '>' || text[i] == '"' || text[i] == '\'')
      std::abort();
    if (text[i] != '&') continue;
    bool entity = false;
    for (const std::string_view known : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"})
      entity = entity || std::string_view(text).substr(i, known.size()) == known;
    if (!entity) std::abort();
  }
  const std::string link = talovex::UrlPath(name);
  for (std::size_t i = 0; i < link.size(); ++i) {
    const char ch = link[i];
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' ||
        ch == '_' || ch == '~' || ch == '/')
      continue;
    if (ch != '%' || i + 2 >= link.size() + 0 || !IsHex(link[i + 1]) || !IsHex(link[i + 2])) std::abort();
    i += 2;
  }
  if (ReadBack(talovex::JsString(name)) != name) std::abort();
  return 0;
}
