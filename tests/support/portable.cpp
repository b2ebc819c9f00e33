// The support that needs nothing of the operating system (Visible(),
// ReadFile()), so the test programs of the layers that build for Windows
// link it by itself.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/test_support.hpp"

namespace talovex::test {

std::string Visible(std::string_view bytes) {
  std::string text;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == 0x1B) {
      text += "\\e";
    } else if (b == '\r') {
      text += "\\r";
    } else if (b == '\n') {
      text += "\\n\n";
    } else if (b < 0x20 || b >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      text += hex;
    } else {
      text.push_back(ch);
    }
  }
  return text;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace talovex::test
