/*
 * Converts fixed-size binary records to menu entries and back, with a RecordLayout saying where
 * each field stands. Both directions use the same offsets and little-endian words, so level and
 * name survive a round trip if the name fits its field and holds no zero byte. Offsets are not
 * checked against the record, so callers must pass at least layout.size bytes.
 */
#include "menus/records.hpp"

#include <algorithm>

namespace talovex {
namespace {

std::int16_t SignedWordAt(std::span<const std::uint8_t> record, std::size_t offset) {
  // The low byte comes first: 0A 01 gives 0x010A, and FF FF becomes -1 in the cast below.
  const auto word = static_cast<std::uint16_t>(record[offset] | (record[offset + 1] << 8));
  return static_cast<std::int16_t>(word);
}

void PutSignedWord(std::string& record, std::size_t offset, std::int16_t value) {
  const auto word = static_cast<std::uint16_t>(value);
  record[offset] = static_cast<char>(word & 0xFF);
  record[offset + 1] = static_cast<char>(word >> 8);
}

}  // namespace

std::string RecordName(std::span<const std::uint8_t> field) {
  const std::span<const std::uint8_t> name = field.first(std::min(field.size(), kRecordNameLimit));
  const auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
  return std::string(name.begin(), end);
}

MenuItem DecodeRecord(const RecordLayout& layout, std::span<const std::uint8_t> record) {
  MenuItem item;
  item.Description = RecordName(record.subspan(layout.name_offset, kRecordNameLimit));
  item.RequiredLevel = SignedWordAt(record, layout.level_offset);
  if (layout.mark_offset) item.AreaMark = SignedWordAt(record, *layout.mark_offset);
  return item;
}

std::string EncodeRecord(const RecordLayout& layout, const MenuItem& item) {
  std::string record(layout.size, '\0');
  PutSignedWord(record, layout.level_offset, item.RequiredLevel);
  if (layout.mark_offset) PutSignedWord(record, *layout.mark_offset, item.AreaMark);
  const std::string_view name = std::string_view(item.Description).substr(0, kRecordNameLimit);
  // Replacing exactly name.size() bytes keeps the record's length, and the zeros already there end
  // a shorter name.
  record.replace(layout.name_offset, name.size(), name);
  return record;
}

}  // namespace talovex
