#include "os/watch.hpp"

#include <windows.h>

#include <cerrno>
#include <list>
#include <vector>

#include "os/win32/system_error.hpp"

namespace talovex::os {
namespace {

// Names made, removed or moved, and writes: Windows tells no close, so a
// file being written is a change as each write lands, and the quiet time
// after the last is what makes them one.
constexpr DWORD kWatched = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

// One folder: its handle, opened to be read for changes, and the read that
// waits on it, whose event is set when changes came.
class WatchedFolder {
 public:
  explicit WatchedFolder(HANDLE folder) : folder_(folder), event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    overlapped_.hEvent = event_;
  }
  ~WatchedFolder() {
    if (reading_) {
      ::CancelIoEx(folder_, &overlapped_);
      DWORD ignored = 0;
      ::GetOverlappedResult(folder_, &overlapped_, &ignored, TRUE);
    }
    if (event_) ::CloseHandle(event_);
    ::CloseHandle(folder_);
  }
  WatchedFolder(const WatchedFolder&) = delete;
  WatchedFolder& operator=(const WatchedFolder&) = delete;

  HANDLE event() const { return event_; }

  // Asks for the next changes: false, with the system's error, when the
  // folder cannot be read so.
  bool Read() {
    if (!event_) return false;
    ::ResetEvent(event_);
    reading_ = ::ReadDirectoryChangesW(folder_, changes_.data(), static_cast<DWORD>(changes_.size() * sizeof(DWORD)),
                                       FALSE, kWatched, nullptr, &overlapped_, nullptr) != 0;
    return reading_;
  }
  // The read's changes came (or it failed, or the buffer ran over, which is
  // a change all the same): the next read is asked for.
  void Take() {
    DWORD ignored = 0;
    ::GetOverlappedResult(folder_, &overlapped_, &ignored, FALSE);
    reading_ = false;
    Read();
  }

 private:
  HANDLE folder_;
  HANDLE event_;
  OVERLAPPED overlapped_{};
  // FILE_NOTIFY_INFORMATION records, which are DWORD-aligned.
  std::vector<DWORD> changes_ = std::vector<DWORD>(16 * 1024 / sizeof(DWORD));
  bool reading_ = false;
};

}  // namespace

struct FolderWatch::Watched {
  std::list<WatchedFolder> folders;
};

FolderWatch::FolderWatch() : watched_(std::make_shared<Watched>()) {}

bool FolderWatch::Add(const std::filesystem::path& folder) const {
  if (watched_->folders.size() >= MAXIMUM_WAIT_OBJECTS) {
    errno = EMFILE;
    return false;
  }
  // Others' opens of the folder and of its files are never in the way.
  const HANDLE handle =
      ::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    win32::SetErrnoFromLastError();
    return false;
  }
  WatchedFolder& added = watched_->folders.emplace_back(handle);
  if (!added.Read()) {
    win32::SetErrnoFromLastError();
    watched_->folders.pop_back();
    return false;
  }
  return true;
}

void FolderWatch::AwaitChange(int quiet_ms) const {
  std::vector<HANDLE> events;
  std::vector<WatchedFolder*> folders;
  for (WatchedFolder& folder : watched_->folders) {
    events.push_back(folder.event());
    folders.push_back(&folder);
  }
  if (events.empty()) return;
  bool changed = false;
  for (;;) {
    const DWORD ready = ::WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE,
                                                 changed ? static_cast<DWORD>(quiet_ms) : INFINITE);
    if (ready >= WAIT_OBJECT_0 + events.size()) return;  // quiet again after a change, or the wait failed
    folders[ready - WAIT_OBJECT_0]->Take();
    changed = true;
  }
}

}  // namespace talovex::os
