// Folders watched for changes to the files in them.
#pragma once

#include <filesystem>
#include <memory>

namespace talovex::os {

// A watch of folders. Its copies are the same watch, which ends with the
// last of them: a thread that waits on it keeps it.
class FolderWatch {
 public:
  // A new watch, with no folder in it yet: Started() is false, with errno
  // set, on failure.
  FolderWatch();
  bool Started() const { return watched_ != nullptr; }
  // Adds `folder` to the watch: a file in it written and closed, moved in or
  // out, made or removed is a change. False with errno set on failure.
  bool Add(const std::filesystem::path& folder) const;
  // Waits for a change, then for `quiet_ms` without one: the changes that
  // come together (an editor's save of several files) are one.
  void AwaitChange(int quiet_ms) const;

 private:
  struct Watched;
  std::shared_ptr<Watched> watched_;
};

}  // namespace talovex::os
