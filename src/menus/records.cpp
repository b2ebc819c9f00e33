#include "menus/records.hpp"

#include <algorithm>

namespace talovex {
namespace {

constexpr std::size_t kNameLimit = 40;

// Conference record: level at 0, name at 20. File area record: level at 0,
// name at 6, area mark at 371. Integers are little-endian.
constexpr std::size_t kLevelOffset = 0;
constexpr std::size_t kConferenceNameOffset = 20;
constexpr std::size_t kFileAreaNameOffset = 6;
constexpr std::size_t kAreaMarkOffset = 371;

std::int16_t SignedWordAt(std::span<const std::uint8_t> record, std::size_t offset) {
  const auto word = static_cast<std::uint16_t>(record[offset] | (record[offset + 1] << 8));
  return static_cast<std::int16_t>(word);
}

MenuItem RecordItem(std::span<const std::uint8_t> record, std::size_t name_offset) {
  MenuItem item;
  item.Description = RecordName(record.subspan(name_offset, kNameLimit));
  item.RequiredLevel = SignedWordAt(record, kLevelOffset);
  return item;
}

}  // namespace

std::string RecordName(std::span<const std::uint8_t> field) {
  const std::span<const std::uint8_t> name = field.first(std::min(field.size(), kNameLimit));
  const auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
  return std::string(name.begin(), end);
}

MenuItem ConferenceItem(std::span<const std::uint8_t, kConferenceRecordSize> record) {
  return RecordItem(record, kConferenceNameOffset);
}

MenuItem FileAreaItem(std::span<const std::uint8_t, kFileAreaRecordSize> record) {
  MenuItem item = RecordItem(record, kFileAreaNameOffset);
  item.AreaMark = SignedWordAt(record, kAreaMarkOffset);
  return item;
}

}  // namespace talovex
