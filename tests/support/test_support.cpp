// The support that is the same on every system; what starts processes and
// makes the temporary folders is in posix_support.cpp and
// windows_support.cpp.
#include "support/test_support.hpp"

#include <fstream>
#include <stdexcept>

namespace talovex::test {

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests make directories read-only; give the rights back so all goes. A
  // link is left alone: the rights would be given to what it names, such as
  // /dev/zero, and a link has none of its own.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_symlink(ignored)) continue;
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::set<std::string> NamesIn(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

// Absolute for the system's own form: under Wine the build's paths are the
// machine's (/work/...), which name a folder of the current drive only until
// a child starts in another.
std::string TalovexBinary() { return std::filesystem::absolute(TALOVEX_BINARY).string(); }
std::filesystem::path SourceDir() { return std::filesystem::absolute(TALOVEX_SOURCE_DIR); }

}  // namespace talovex::test
