#include "platform/dos_path.hpp"

#include <string>

namespace talovex {

// Placeholder forms until the file layer lands: separators only.
std::filesystem::path FromDosPath(std::string_view dos_path) {
  std::string text(dos_path);
  for (char& ch : text)
    if (ch == '\\') ch = '/';
  return text;
}

std::filesystem::path FindExisting(const std::filesystem::path& path) { return path; }
std::filesystem::path FindForCreate(const std::filesystem::path& path) { return path; }

}  // namespace talovex
