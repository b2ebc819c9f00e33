#include "dos/dos_path.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "emu/dos_chars.hpp"
#include "os/files.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

bool Exists(const fs::path& path) { return os::KindOf(path, os::Links::kNotFollowed) != os::FileKind::kNone; }

bool IsDirectory(const fs::path& path) { return os::KindOf(path, os::Links::kFollowed) == os::FileKind::kFolder; }

// The entry of `directory` that equals `name` without regard to case; of
// several, the first in byte order, so the choice never depends on the order
// the file system lists them in.
std::optional<std::string> FindIgnoringCase(const fs::path& directory, const std::string& name, bool directories_too) {
  std::optional<std::string> found;
  const bool listed = os::ForEachName(directory, [&](std::string_view candidate) {
    if (!SameNameIgnoringCase(candidate, name) || (found && candidate >= *found)) return true;
    if (!directories_too && IsDirectory(directory / candidate)) return true;
    found = std::string(candidate);
    return true;
  });
  if (!listed) return std::nullopt;
  return found;
}

// A name that stands for itself, never looked up.
bool IsSpecial(const std::string& name) { return name.empty() || name == "." || name == ".."; }

// One component under an already found directory: exactly as given when such
// an entry exists, else its match without regard to case, else as given.
fs::path Component(const fs::path& directory, const fs::path& name, bool directories_too) {
  const std::string text = name.string();
  if (IsSpecial(text) || name.has_root_name() || name.has_root_directory()) return name;
  // As the folder holds it: a file system that ignores case finds any.
  if (Exists(directory / name)) return os::NameAsStored(directory / name);
  if (std::optional<std::string> found = FindIgnoringCase(directory, text, directories_too)) return *found;
  return name;
}

}  // namespace

std::string UpperName(std::string_view name) {
  std::string upper(name);
  for (char& ch : upper) ch = AsciiUpper(ch);
  return upper;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

bool DriveMap::Set(char letter, Drive drive) {
  const char upper = AsciiUpper(letter);
  if (upper < 'A' || upper > 'Z') return false;
  drives_[static_cast<std::size_t>(upper - 'A')] = std::move(drive);
  return true;
}

const DriveMap::Drive* DriveMap::Find(char letter) const {
  const char upper = AsciiUpper(letter);
  if (upper < 'A' || upper > 'Z') return nullptr;
  const std::optional<Drive>& drive = drives_[static_cast<std::size_t>(upper - 'A')];
  return drive ? &*drive : nullptr;
}

bool DriveMap::empty() const {
  return std::ranges::none_of(drives_, [](const std::optional<Drive>& drive) { return drive.has_value(); });
}

char DriveLetterOf(std::string_view dos_path) {
  if (dos_path.size() < 2 || dos_path[1] != ':') return 0;
  const char upper = AsciiUpper(dos_path[0]);
  return upper >= 'A' && upper <= 'Z' ? upper : 0;
}

std::filesystem::path FromDosPath(std::string_view dos_path, const DriveMap& drives) {
  // One separator, the system's own: a message names the path as it is.
  constexpr char kSeparator = static_cast<char>(fs::path::preferred_separator);
  std::string text(dos_path);
  for (char& ch : text)
    if (ch == '\\' || ch == '/') ch = kSeparator;
  // Without a folder for it a drive letter names the system's own: on POSIX
  // the one file system there is (C:\BBS and C:BBS are /BBS), on Windows the
  // drive itself (C:\BBS).
  const char letter = DriveLetterOf(text);
  if (letter == 0) return text;
  std::string_view rest = std::string_view(text).substr(2);
  while (rest.starts_with(kSeparator)) rest.remove_prefix(1);
  const DriveMap::Drive* drive = drives.Find(letter);
  const fs::path root = drive != nullptr ? drive->folder : os::DriveRoot(letter);
  return rest.empty() ? root : root / rest;
}

std::filesystem::path FindExisting(const std::filesystem::path& path) {
  fs::path found;
  for (const fs::path& name : path) {
    if (found.empty() && name == path.root_path()) {
      found = name;
      continue;
    }
    found /= Component(found, name, true);
  }
  return found;
}

std::filesystem::path FindForCreate(const std::filesystem::path& path) {
  if (!path.has_filename()) return FindExisting(path);
  const fs::path directory = FindExisting(path.parent_path());
  // Only a file is replaced: a directory of that name does not count.
  return directory / Component(directory, path.filename(), false);
}

std::filesystem::path DosNames::FindExisting(const std::filesystem::path& path) {
  if (!path.has_filename() || !path.has_parent_path()) return talovex::FindExisting(path);
  const fs::path& directory = Directory(path.parent_path());
  return directory / Component(directory, path.filename(), true);
}

std::filesystem::path DosNames::FindForCreate(const std::filesystem::path& path) {
  if (!path.has_filename()) return talovex::FindExisting(path);
  const fs::path directory = path.has_parent_path() ? Directory(path.parent_path()) : fs::path();
  const std::string name = path.filename().string();
  if (IsSpecial(name)) return directory / name;
  Listing& listing = ListingOf(directory);
  std::string found = name;
  std::set<std::string>& variants = listing.by_folded[UpperName(name)];
  if (!listing.names.contains(name)) {
    // As FindIgnoringCase: the first in byte order that is no directory.
    for (const std::string& variant : variants) {
      if (IsDirectory(directory / variant)) continue;
      found = variant;
      break;
    }
  }
  listing.names.insert(found);
  variants.insert(found);
  return directory / found;
}

const std::filesystem::path& DosNames::Directory(const std::filesystem::path& path) {
  auto known = directories_.find(path);
  if (known == directories_.end()) known = directories_.emplace(path, talovex::FindExisting(path)).first;
  return known->second;
}

DosNames::Listing& DosNames::ListingOf(const std::filesystem::path& directory) {
  auto known = listings_.find(directory);
  if (known != listings_.end()) return known->second;
  Listing& listing = listings_[directory];
  os::ForEachName(directory, [&listing](std::string_view name) {
    listing.names.insert(std::string(name));
    listing.by_folded[UpperName(name)].insert(std::string(name));
    return true;
  });
  return listing;
}

}  // namespace talovex
