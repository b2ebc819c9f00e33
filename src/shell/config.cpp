/*
 * Owns one read-only descriptor, closed by the destructor or a successful reopen.
 */
#include "shell/config.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace talovex {

ConfigFile::~ConfigFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ConfigFile::Open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Reached only on success, so a failed reopen keeps the old file.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  path_ = path;
  return true;
}

}  // namespace talovex
