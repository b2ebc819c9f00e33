#include "os/this_program.hpp"

#include <system_error>

namespace talovex::os {

std::filesystem::path ThisProgram() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self;
}

}  // namespace talovex::os
