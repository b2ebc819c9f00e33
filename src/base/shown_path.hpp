// A path as a message line names it: in the system's one separator, so a
// folder given as C:/BBS on Windows reads C:\BBS in every line, as the
// paths the program joins itself do. On POSIX the path stands as it is.
#pragma once

#include <filesystem>
#include <string>

namespace talovex {

std::string ShownPath(const std::filesystem::path& path);

}  // namespace talovex
