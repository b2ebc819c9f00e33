#include "os/memory.hpp"

#include <sys/mman.h>

namespace talovex::os {

void* MapPrivateMemory(std::size_t length) {
  void* map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return map == MAP_FAILED ? nullptr : map;
}

}  // namespace talovex::os
