// One menu entry, from a menu source line or a data record.
#pragma once

#include <cstdint>
#include <string>

namespace talovex {

struct MenuItem {
  std::string Key;          // at most 1 character
  std::string Description;  // at most 80 characters; empty: not drawn
  std::int16_t RequiredLevel = 0;
  std::int16_t AreaMark = 0;  // file areas only: marked when above zero
};

}  // namespace talovex
