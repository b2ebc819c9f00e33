// The BBS's conference and file area records, as menu entries and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "menus/menu_item.hpp"

namespace talovex {

// Where a record's fields stand. Integers are little-endian; the bytes
// between the fields are not read.
struct RecordLayout {
  std::size_t size;
  std::size_t level_offset;                // RequiredLevel, signed 16 bits
  std::size_t name_offset;                 // the name, ended by a zero byte when shorter than its field
  std::optional<std::size_t> mark_offset;  // AreaMark, signed 16 bits, where the record has one
};

inline constexpr std::size_t kRecordNameLimit = 40;
inline constexpr RecordLayout kConferenceRecord{.size = 256, .level_offset = 0, .name_offset = 20};
inline constexpr RecordLayout kFileAreaRecord{.size = 512, .level_offset = 0, .name_offset = 6, .mark_offset = 371};

// The name field up to its first zero byte, at most 40 bytes, as it is.
std::string RecordName(std::span<const std::uint8_t> field);
// The entry a record (of layout.size bytes) makes: its name as the
// description, its level, and its mark where it has one.
MenuItem DecodeRecord(const RecordLayout& layout, std::span<const std::uint8_t> record);
// The record an entry comes from, every byte the menus do not read zero. A
// description longer than the name field is cut to it; one that fills it has
// no zero byte.
std::string EncodeRecord(const RecordLayout& layout, const MenuItem& item);

}  // namespace talovex
