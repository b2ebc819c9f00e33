#include "base/foreign_links.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace talovex {
namespace {

// As the kernel counts links in a path.
constexpr int kMostLinks = 40;

// `hops` bounds the links followed in all, as the kernel's count does.
std::filesystem::path ForeignLinkOn(const std::filesystem::path& path, int& hops) {
  std::filesystem::path walked;
  for (const std::filesystem::path& part : path) {
    walked /= part;
    if (part == "/" || part == "." || part == "..") continue;
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(walked, error))) continue;
    if (!MayFollow(walked)) return walked;
    const std::filesystem::path target = std::filesystem::read_symlink(walked, error);
    if (error || --hops <= 0) return {};
    // The link's own target may hold another user's link: followed too.
    std::filesystem::path further = ForeignLinkOn(target.is_absolute() ? target : walked.parent_path() / target, hops);
    if (!further.empty()) return further;
  }
  return {};
}

}  // namespace

bool MayFollow(const std::filesystem::path& link) {
  struct stat own;
  if (::lstat(link.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) return true;
  const std::filesystem::path parent = link.parent_path().empty() ? "." : link.parent_path();
  struct stat folder;
  if (::stat(parent.c_str(), &folder) != 0) return true;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || own.st_uid == ::geteuid() || own.st_uid == folder.st_uid;
}

std::filesystem::path ForeignLinkOn(const std::filesystem::path& path) {
  int hops = kMostLinks;
  return ForeignLinkOn(path, hops);
}

}  // namespace talovex
