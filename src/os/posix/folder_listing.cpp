#include "os/folder_listing.hpp"

#include <dirent.h>

#include <cerrno>
#include <memory>
#include <new>
#include <string_view>

namespace talovex::os {
namespace {

struct CloseFolder {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

}  // namespace

FolderListing ListFolder(const std::filesystem::path& dir) {
  FolderListing listing;
  const std::unique_ptr<DIR, CloseFolder> folder(::opendir(dir.c_str()));
  if (!folder) {
    // opendir allocates its buffer: no memory for it is no memory at all.
    if (errno == ENOMEM) throw std::bad_alloc();
    listing.error = errno;
    return listing;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder.get());
    if (entry == nullptr) {
      listing.error = errno;
      return listing;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") listing.names.emplace_back(name);
  }
}

}  // namespace talovex::os
