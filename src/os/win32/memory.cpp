#include "os/memory.hpp"

#include <windows.h>

namespace talovex::os {

// Committed pages come zeroed, and belong to this process alone.
void* MapPrivateMemory(std::size_t length) {
  return ::VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

}  // namespace talovex::os
