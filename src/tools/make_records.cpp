// Writes the BBS's record files from readable lists, for the demo board and
// for tests:
//
//   talovex_make_records conferences LIST MCONF.DAT
//   talovex_make_records file-areas LIST FAREA.DAT
//
// A conference line is "level,name"; a file area line is "level,mark,name",
// where a mark above zero has the area drawn in the style's marked colours.
// The name is the rest of the line, commas and all, at most 40 characters.
// Empty lines and lines starting with '#' are skipped. Every byte of a
// record that the menus do not read is zero.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "menus/records.hpp"

namespace {

using talovex::RecordLayout;

struct RecordFormat {
  const char* kind;
  const RecordLayout* layout;
};

constexpr RecordFormat kFormats[] = {
    {"conferences", &talovex::kConferenceRecord},
    {"file-areas", &talovex::kFileAreaRecord},
};

std::int16_t ParseSigned16(std::string_view text, int line_number) {
  std::string digits(text);
  char* end = nullptr;
  const long value = std::strtol(digits.c_str(), &end, 10);
  if (digits.empty() || *end != '\0' || value < -32768 || value > 32767)
    throw std::runtime_error("line " + std::to_string(line_number) + ": \"" + digits +
                             "\" is not a number from -32768 to 32767");
  return static_cast<std::int16_t>(value);
}

// The next field up to a comma; the rest of the line stays in `line`.
std::string_view TakeField(std::string_view& line, int line_number) {
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos)
    throw std::runtime_error("line " + std::to_string(line_number) + ": a field and its comma are missing");
  const std::string_view field = line.substr(0, comma);
  line.remove_prefix(comma + 1);
  return field;
}

std::string MakeRecord(const RecordLayout& layout, std::string_view line, int line_number) {
  talovex::MenuItem item;
  item.RequiredLevel = ParseSigned16(TakeField(line, line_number), line_number);
  if (layout.mark_offset) item.AreaMark = ParseSigned16(TakeField(line, line_number), line_number);
  if (line.size() > talovex::kRecordNameLimit)
    throw std::runtime_error("line " + std::to_string(line_number) + ": the name is longer than 40 characters");
  item.Description = std::string(line);
  return talovex::EncodeRecord(layout, item);
}

std::string MakeRecords(const RecordLayout& layout, const char* list_path) {
  std::ifstream in(list_path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + list_path);
  std::string records;
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    records += MakeRecord(layout, line, line_number);
  }
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  const RecordFormat* format = nullptr;
  if (argc == 4)
    for (const RecordFormat& f : kFormats)
      if (std::strcmp(argv[1], f.kind) == 0) format = &f;
  if (!format) {
    std::fprintf(stderr, "usage: talovex_make_records conferences|file-areas LIST OUTPUT\n");
    return 2;
  }
  try {
    const std::string records = MakeRecords(*format->layout, argv[2]);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(records.data(), static_cast<std::streamsize>(records.size()));
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[3]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "talovex_make_records: %s: %s\n", argv[2], e.what());
    return 1;
  }
}
