#include "base/shown_path.hpp"

namespace talovex {

std::string ShownPath(const std::filesystem::path& path) {
  std::filesystem::path shown = path;
  return shown.make_preferred().string();
}

}  // namespace talovex
