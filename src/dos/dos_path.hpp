// DOS paths on this file system: backslashes are separators, a drive letter
// is dropped on POSIX (the rest is taken from the root) and kept on Windows,
// unless a folder is set for it, and names are matched
// exactly first, then without regard to letter case, as DOS ignores case.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace talovex {

// DOS folds only the ASCII letters; every other byte must match exactly.
std::string UpperName(std::string_view name);
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// Which folder a DOS drive letter stands for where the board lives under a
// DOS emulator (drive C: in ~/.dosemu/drive_c, say). A letter without a
// folder is the root of the one file system there is.
class DriveMap {
 public:
  struct Drive {
    std::filesystem::path folder;
    std::string origin;  // where the sysop said so, for messages ("TALOVEX.DRV line 2")
  };
  // `letter` in either case; false for anything but A to Z.
  bool Set(char letter, Drive drive);
  const Drive* Find(char letter) const;
  bool empty() const;

 private:
  std::array<std::optional<Drive>, 26> drives_;
};

// The drive letter a DOS path starts with (in upper case), or 0.
char DriveLetterOf(std::string_view dos_path);

// The path a DOS path names here, with the system's one separator; relative
// paths stay relative. A drive letter's path is taken from the letter's
// folder in `drives`, else from os::DriveRoot (the root on POSIX, the drive
// on Windows).
std::filesystem::path FromDosPath(std::string_view dos_path, const DriveMap& drives = {});
// An existing file or directory: every component matched exactly first,
// then without regard to case. Where nothing matches, the rest is kept as
// given, so opening it fails with the system's own error.
std::filesystem::path FindExisting(const std::filesystem::path& path);
// Where a file is to be created: its directory found as above, and its name
// replaced by an existing one that differs only in case, so a directory never
// holds both MAIN10.ANS and main10.ans.
std::filesystem::path FindForCreate(const std::filesystem::path& path);

// The same two lookups for one run, remembering what they found: a directory
// is looked up once, and a directory display files are created in is listed
// once and kept up to date with the names the run creates there itself, so
// each later name is matched against the listing instead of the directory
// being read again. What is found is what the lookups above find, as long as
// nothing but the run changes those directories meanwhile.
class DosNames {
 public:
  std::filesystem::path FindExisting(const std::filesystem::path& path);
  // The name returned counts as existing from now on: the caller creates it
  // or the run stops.
  std::filesystem::path FindForCreate(const std::filesystem::path& path);

 private:
  // A directory's entries: the names, and the names of each case-blind form.
  struct Listing {
    std::set<std::string> names;
    std::map<std::string, std::set<std::string>> by_folded;
  };
  const std::filesystem::path& Directory(const std::filesystem::path& path);
  Listing& ListingOf(const std::filesystem::path& directory);

  std::map<std::filesystem::path, std::filesystem::path> directories_;
  std::map<std::filesystem::path, Listing> listings_;
};

}  // namespace talovex
