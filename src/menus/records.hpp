// The BBS's conference and file area records, as menu entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "menus/menu_item.hpp"

namespace talovex {

inline constexpr std::size_t kConferenceRecordSize = 256;
inline constexpr std::size_t kFileAreaRecordSize = 512;

// The name field up to its first zero byte, at most 40 bytes, as it is.
std::string RecordName(std::span<const std::uint8_t> field);
MenuItem ConferenceItem(std::span<const std::uint8_t, kConferenceRecordSize> record);
MenuItem FileAreaItem(std::span<const std::uint8_t, kFileAreaRecordSize> record);

}  // namespace talovex
