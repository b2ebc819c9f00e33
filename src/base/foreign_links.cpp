#include "base/foreign_links.hpp"

#include <system_error>

#include "os/files.hpp"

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

bool MayFollow(const std::filesystem::path& link) { return os::LinkMayBeFollowed(link); }

std::filesystem::path ForeignLinkOn(const std::filesystem::path& path) {
  int hops = kMostLinks;
  return ForeignLinkOn(path, hops);
}

}  // namespace talovex
