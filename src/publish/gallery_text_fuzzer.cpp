// Arbitrary names into the gallery's text and link escaping: the text must
// hold no markup character and no control byte, every "&" must begin one of
// the entities written, and a link only unreserved bytes, slashes and "%XX".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "publish/gallery.hpp"

namespace {

bool IsHex(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'); }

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
  return 0;
}
