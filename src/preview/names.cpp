/*
 * Folds, compares and cuts names by plain ASCII rules: only a to z change case, whatever the
 * locale, so bytes above 127 have to match exactly.
 */
#include "preview/names.hpp"

#include <algorithm>

namespace talovex {
namespace {

char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

}  // namespace

std::string UpperName(std::string_view name) {
  std::string upper(name);
  std::ranges::transform(upper, upper.begin(), Upper);
  return upper;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return Upper(x) == Upper(y); });
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  // The size test comes first, as the subtraction would wrap for a text shorter than the ending.
  return text.size() >= end.size() && SameNameIgnoringCase(text.substr(text.size() - end.size()), end);
}

std::string_view DosBaseName(std::string_view dos_path) {
  const std::size_t slash = dos_path.rfind('\\');
  return slash == std::string_view::npos ? dos_path : dos_path.substr(slash + 1);
}

}  // namespace talovex
