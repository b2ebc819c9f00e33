// Memory straight from the system, for a library that gives it back there
// itself.
#pragma once

#include <cstddef>

namespace talovex::os {

// `length` bytes of zeroed memory of this process's alone, readable and
// writable, mapped from no file (the library's own clean-up unmaps it):
// nullptr when the system has none.
void* MapPrivateMemory(std::size_t length);

}  // namespace talovex::os
