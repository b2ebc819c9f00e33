// Writing a whole buffer to a file descriptor, or the I/O error stop.
#pragma once

#include <cstddef>
#include <string_view>

namespace talovex {

// Writes every byte, going on after short writes and interruptions; a
// failure is the I/O error stop naming `name`.
void WriteAllOrStop(int fd, const void* bytes, std::size_t size, std::string_view name);

}  // namespace talovex
