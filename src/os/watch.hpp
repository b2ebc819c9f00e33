// Folders watched for changes to the files in them.
#pragma once

#include <filesystem>

namespace talovex::os {

// A new watch, with no folder in it yet: -1 with errno set on failure.
int StartWatch();
// Adds `folder` to the watch: a file in it written and closed, moved in or
// out, made or removed is a change. False with errno set on failure.
bool WatchFolder(int watch, const std::filesystem::path& folder);
// Waits for a change, then for `quiet_ms` without one: the changes that come
// together (an editor's save of several files) are one.
void AwaitChange(int watch, int quiet_ms);

}  // namespace talovex::os
