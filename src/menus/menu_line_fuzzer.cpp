// Arbitrary bytes as a menu source file: every line through the DOS text
// reader, every layout of SplitMenuLine and ParseLevelNumber. Nothing may
// crash, and every field keeps its limit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dos/dos_text.hpp"
#include "menus/menu_line.hpp"
#include "support/fuzz_check.hpp"
#include "support/memory_file.hpp"

namespace {

using talovex::LineLayout;

using talovex::test::Check;

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (const char ch : text)
    if (ch < '0' || ch > '9') return false;
  return true;
}

void CheckLevel(const std::string& text) {
  const std::int16_t value = talovex::ParseLevelNumber(text);
  // Leading blanks never change the value.
  Check(talovex::ParseLevelNumber(" " + text) == value);
  // A short run of digits is its own number, wrapped to 16 bits.
  if (AllDigits(text) && text.size() <= 9)
    Check(value == static_cast<std::int16_t>(static_cast<std::uint16_t>(std::stol(text) & 0xFFFF)));
}

void CheckLine(const std::string& line) {
  Check(line.size() <= talovex::kLineLimit);
  Check(line.find('\r') == std::string::npos && line.find('\x1a') == std::string::npos);
  for (const LineLayout layout : {LineLayout::Keyed, LineLayout::Door, LineLayout::Question, LineLayout::Whole}) {
    const talovex::MenuItem item = talovex::SplitMenuLine(line, layout);
    Check(item.Key.size() <= 1 && item.Description.size() <= 80 && item.AreaMark == 0);
    Check(layout == LineLayout::Keyed || item.Key.empty());
    if (layout == LineLayout::Whole) Check(item.Description == line.substr(0, 80) && item.RequiredLevel == 0);
    if (layout != LineLayout::Whole) Check(item.Description.find(',') == std::string::npos);
  }
  CheckLevel(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static talovex::MemoryFile source;
  source.Assign({data, size});
  talovex::DosTextFile file;
  Check(file.Open(source.path()));
  std::size_t lines = 0;
  while (!file.AtEnd()) {
    CheckLine(file.ReadLine());
    Check(++lines <= size);
  }
  Check(file.ReadLine().empty() && file.AtEnd());
  return 0;
}
