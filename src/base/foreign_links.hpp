// The kernel's rule for a symbolic link it may be made to follow
// (fs.protected_symlinks): never another user's link in a sticky folder
// that everyone may write into, unless the folder is that user's own.
// Applied to every path either program writes through, whatever the sysctl
// says, so another user's link in /tmp can never aim a run at a file or a
// folder of the sysop's.
#pragma once

#include <filesystem>
#include <string_view>

namespace talovex {

// What such a link is, in words for a message line.
inline constexpr std::string_view kForeignLinkWords =
    "a symbolic link in a sticky folder that anyone may write into, owned by another user";

// Whether `link`, when it is a symbolic link, may be followed: it is not in
// a sticky folder that everyone may write into, or it is the user's own or
// the folder's owner's. Anything that is no link may.
bool MayFollow(const std::filesystem::path& link);

// The first link on the way along `path` that may not be followed, as the
// kernel walks it: every component, the folders' included, and the links
// each link leads to, however many hops; empty when there is none.
std::filesystem::path ForeignLinkOn(const std::filesystem::path& path);

}  // namespace talovex
