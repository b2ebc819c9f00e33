#include "pages/names.hpp"

namespace talovex {

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && SameNameIgnoringCase(text.substr(text.size() - end.size()), end);
}

std::string_view DosBaseName(std::string_view dos_path) {
  const std::size_t slash = dos_path.rfind('\\');
  return slash == std::string_view::npos ? dos_path : dos_path.substr(slash + 1);
}

}  // namespace talovex
