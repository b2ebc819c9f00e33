#include "os/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talovex::os {

FileKind KindOf(const std::filesystem::path& path, Links links) {
  struct stat facts;
  const int result = links == Links::kFollowed ? ::stat(path.c_str(), &facts) : ::lstat(path.c_str(), &facts);
  if (result != 0) return FileKind::kNone;
  if (S_ISREG(facts.st_mode)) return FileKind::kRegular;
  if (S_ISDIR(facts.st_mode)) return FileKind::kFolder;
  if (S_ISLNK(facts.st_mode)) return FileKind::kLink;
  return FileKind::kOther;
}

std::ptrdiff_t WriteSome(int file, const void* bytes, std::size_t size) { return ::write(file, bytes, size); }

bool Close(int file) { return ::close(file) == 0; }

int OpenToWriteInto(const std::filesystem::path& path) { return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); }

bool TakeModeAndOwner(int file, const std::filesystem::path& old) {
  // The name itself, not what a link there points to: a link is replaced by
  // the new file, and its target's mode and owner are none of its business.
  struct stat facts;
  if (::lstat(old.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return true;
  // Kept where the system allows it (as root, or for one's own group), so the
  // BBS still reads a file that the sysop's run replaced.
  [[maybe_unused]] const int kept = ::fchown(file, facts.st_uid, facts.st_gid);
  return ::fchmod(file, facts.st_mode & 0777) == 0;
}

bool LinkMayBeFollowed(const std::filesystem::path& link) {
  struct stat own;
  if (::lstat(link.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) return true;
  const std::filesystem::path parent = link.parent_path().empty() ? "." : link.parent_path();
  struct stat folder;
  if (::stat(parent.c_str(), &folder) != 0) return true;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || own.st_uid == ::geteuid() || own.st_uid == folder.st_uid;
}

}  // namespace talovex::os
