// The names in a folder, read whole. The error_code forms
// of std::filesystem's directory iterator are noexcept, so a failed
// allocation inside one ends the process by std::terminate; here it is a
// std::bad_alloc, which the program's out-of-memory stop turns into its line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace talovex::os {

struct FolderListing {
  std::vector<std::string> names;  // in the folder's own order, "." and ".." left out
  // The error that ended the listing early (the folder cannot be opened or
  // read), or 0; the names read until then stay.
  int error = 0;
};

FolderListing ListFolder(const std::filesystem::path& dir);

}  // namespace talovex::os
