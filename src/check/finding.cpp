/*
 * Joins a finding's parts into one line of text.
 */
#include "check/finding.hpp"

#include "base/printable.hpp"

namespace talovex {

std::string FormatFinding(const Finding& finding) {
  std::string text = finding.file;
  if (!finding.where.empty()) text += ":" + finding.where;
  text += ": ";
  text += finding.message;
  // Escaping after the join covers file, where and message alike.
  return Printable(text);
}

}  // namespace talovex
