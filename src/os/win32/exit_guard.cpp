#include "os/exit_guard.hpp"

#include <fcntl.h>
#include <io.h>
// windows.h first: ntsecapi.h needs its types.
#include <windows.h>
//
#include <ntsecapi.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cwchar>

#include "os/pending_registry.hpp"
#include "os/win32/system_error.hpp"

namespace talovex::exit_guard {
namespace {

using namespace registry;

Registry pending;
std::atomic<RestoreFunction> restore_terminal{nullptr};

// Windows runs the Ctrl-C handler on a thread of its own, beside the others:
// every change to the registry holds this lock shared, and the handler takes
// it exclusive, so it waits for the changes being made and, never letting go
// of it, holds back every change after it until the process ends.
SRWLOCK registry_lock = SRWLOCK_INIT;
// The first caller of RemovePendingFiles removes; a second waits for it.
std::atomic<bool> ending{false};
std::atomic<bool> removed{false};

// A display file a BBS is showing to a caller is open without its delete
// shared, and a rename over it is refused until the caller moves on. A
// screen is shown for a moment, so the rename is tried again for two
// seconds in all, in short waits; each try holds the registry's lock only for
// itself, so a Ctrl-C waits for one try at most.
constexpr int kHeldOpenTries = 40;
constexpr DWORD kHeldOpenWaitMilliseconds = 50;

// One change to the registry, under the lock held shared.
class Change {
 public:
  Change() { ::AcquireSRWLockShared(&registry_lock); }
  ~Change() { ::ReleaseSRWLockShared(&registry_lock); }
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;
};

using os::win32::ErrnoOf;
using os::win32::SetErrnoFromLastError;

void RandomLetters(PathChar* out) {
  RandomBytes random;
  if (!::RtlGenRandom(random, sizeof random)) {
    // The system's generator failed.
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    MixedBytes(static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32),
               random);
  }
  LettersOf(random, out);
}

// Shared for reading, writing and deleting: the writer may read back what it
// wrote, and a Ctrl-C handler can remove the file while the descriptor is
// still open on another thread.
HANDLE CreateNewFile(const PathChar* path) {
  return ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Removes a file, a read-only one too (Windows refuses those otherwise).
bool DeleteAnyFile(const PathChar* path) {
  if (::DeleteFileW(path)) return true;
  if (::GetLastError() != ERROR_ACCESS_DENIED) return false;
  ::SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
  return ::DeleteFileW(path) != 0;
}

// A replace refused because another process has the target open (without
// its delete shared): a sharing violation, or a denied access on a target
// that is there and not read-only, where opening it for its delete with
// everything shared tells a file held open from one the user may not
// replace.
bool HeldOpen(DWORD error, const PathChar* target) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
  if (error != ERROR_ACCESS_DENIED) return false;
  const DWORD attributes = ::GetFileAttributesW(target);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
    return false;
  const HANDLE probe = ::CreateFileW(target, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_SHARING_VIOLATION;
  // Let go of just now: the next try may replace it.
  ::CloseHandle(probe);
  return true;
}

// Written through: the rename is on the disk when it returns, as a folder's
// sync makes it on POSIX.
enum class Replace { kDone, kHeldOpen, kFailed };
Replace TryReplace(int slot, const PathChar* target) {
  const Change change;
  if (::MoveFileExW(pending.files[slot].path, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    pending.files[slot].state.store(kFree);
    return Replace::kDone;
  }
  const DWORD error = ::GetLastError();
  errno = ErrnoOf(error);
  return HeldOpen(error, target) ? Replace::kHeldOpen : Replace::kFailed;
}

// The scratch folder's depth is the workbench's board and gallery (a few
// folders down); past this, what is left stays.
constexpr int kDeepestFolder = 16;
// A folder is emptied again while something still adds to it, at most this
// many times.
constexpr int kEmptyingPasses = 64;

// The path being walked, one buffer for the whole removal (only the one
// RemovePendingFiles call walks).
PathChar walk[kMaxPendingPath];

bool IsDotOrDotDot(const PathChar* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

void RemoveTree(std::size_t length, DWORD attributes, int depth) noexcept;

// Removes what the folder at walk[0, length) holds; false when it held
// nothing more.
bool RemoveEntries(std::size_t length, int depth) noexcept {
  if (length + 3 >= kMaxPendingPath) return false;
  walk[length] = L'\\';
  walk[length + 1] = L'*';
  walk[length + 2] = L'\0';
  WIN32_FIND_DATAW entry;
  const HANDLE listing = ::FindFirstFileExW(walk, FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  walk[length] = L'\0';
  if (listing == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    if (IsDotOrDotDot(entry.cFileName)) continue;
    const std::size_t name_length = std::wcslen(entry.cFileName);
    if (length + 1 + name_length >= kMaxPendingPath) continue;
    found = true;
    walk[length] = L'\\';
    std::wmemcpy(walk + length + 1, entry.cFileName, name_length + 1);
    RemoveTree(length + 1 + name_length, entry.dwFileAttributes, depth);
    walk[length] = L'\0';
  } while (::FindNextFileW(listing, &entry));
  ::FindClose(listing);
  return found;
}

// A link (a reparse point: a symbolic link or a junction) is removed itself,
// never followed; a file is deleted; a folder is emptied first.
void RemoveTree(std::size_t length, DWORD attributes, int depth) noexcept {
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (!folder) {
    DeleteAnyFile(walk);
    return;
  }
  if (!link && depth > 0) {
    for (int pass = 0; pass < kEmptyingPasses; ++pass) {
      if (!RemoveEntries(length, depth - 1)) break;
    }
  }
  if (!::RemoveDirectoryW(walk) && ::GetLastError() == ERROR_ACCESS_DENIED) {
    ::SetFileAttributesW(walk, FILE_ATTRIBUTE_NORMAL);
    ::RemoveDirectoryW(walk);
  }
}

void RemoveScratchFolder() noexcept {
  if (pending.scratch.state.load() != kPending) return;
  const std::size_t length = std::wcslen(pending.scratch.path);
  std::wmemcpy(walk, pending.scratch.path, length + 1);
  for (int pass = 0; pass < kEmptyingPasses; ++pass) {
    const DWORD attributes = ::GetFileAttributesW(walk);
    if (attributes == INVALID_FILE_ATTRIBUTES) break;
    RemoveTree(length, attributes, kDeepestFolder);
  }
  pending.scratch.state.store(kFree);
}

}  // namespace

PendingFile CreatePendingFile(const PathChar* prefix, PathChar* path_out) {
  const std::size_t length = std::wcslen(prefix);
  if (length + kRandomLetters >= kMaxPendingPath) {
    errno = ENAMETOOLONG;
    return {};
  }
  const Change change;
  const int slot = pending.TakeFreeSlot();
  if (slot < 0) {
    errno = EMFILE;
    return {};
  }
  PathChar* path = pending.files[slot].path;
  std::wmemcpy(path, prefix, length);
  for (int attempt = 0; attempt < kTriesForAName; ++attempt) {
    RandomLetters(path + length);
    const HANDLE handle = CreateNewFile(path);
    if (handle == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS || ::GetLastError() == ERROR_ALREADY_EXISTS) continue;
      SetErrnoFromLastError();
      break;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
      ::CloseHandle(handle);
      ::DeleteFileW(path);
      errno = EMFILE;
      break;
    }
    pending.files[slot].state.store(kPending);
    std::wmemcpy(path_out, path, length + kRandomLetters + 1);
    return {slot, fd};
  }
  const int error = errno;
  pending.files[slot].state.store(kFree);
  errno = error;
  return {};
}

bool RenamePendingFile(int slot, const PathChar* target) {
  if (!pending.Pending(slot)) {
    errno = EBADF;
    return false;
  }
  for (int attempt = 1;; ++attempt) {
    switch (TryReplace(slot, target)) {
      case Replace::kDone: return true;
      case Replace::kFailed: return false;
      case Replace::kHeldOpen: break;
    }
    if (attempt == kHeldOpenTries) break;
    ::Sleep(kHeldOpenWaitMilliseconds);
  }
  errno = kTargetHeldOpen;
  return false;
}

void RemovePendingFile(int slot) noexcept {
  if (!pending.Pending(slot)) return;
  const Change change;
  DeleteAnyFile(pending.files[slot].path);
  pending.files[slot].state.store(kFree);
}

bool CreateScratchFolder(PathChar* path) {
  const std::size_t length = std::wcslen(path);
  constexpr PathChar kTemplate[] = L"XXXXXX";
  if (length >= kMaxPendingPath) {
    errno = ENAMETOOLONG;
    return false;
  }
  if (length < kRandomLetters || std::wcscmp(path + length - kRandomLetters, kTemplate) != 0) {
    errno = EINVAL;
    return false;
  }
  const Change change;
  if (!pending.TakeScratch()) {
    errno = EEXIST;
    return false;
  }
  std::wmemcpy(pending.scratch.path, path, length + 1);
  for (int attempt = 0; attempt < kTriesForAName; ++attempt) {
    RandomLetters(pending.scratch.path + length - kRandomLetters);
    if (::CreateDirectoryW(pending.scratch.path, nullptr)) {
      std::wmemcpy(path, pending.scratch.path, length + 1);
      pending.scratch.state.store(kPending);
      return true;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  SetErrnoFromLastError();
  pending.scratch.state.store(kFree);
  return false;
}

bool MakeFolder(const PathChar* path) {
  const Change change;
  if (::CreateDirectoryW(path, nullptr)) return true;
  SetErrnoFromLastError();
  return false;
}

void RemovePendingFiles() noexcept {
  if (ending.exchange(true)) {
    // Another thread is removing them (Ctrl-C while the program ends): the
    // process may end only once it is done.
    while (!removed.load()) ::Sleep(1);
    return;
  }
  // Never released: the changes after it wait for the process's end.
  ::AcquireSRWLockExclusive(&registry_lock);
  for (Slot& slot : pending.files) {
    if (slot.state.load() != kPending) continue;
    DeleteAnyFile(slot.path);
    slot.state.store(kFree);
  }
  RemoveScratchFolder();
  removed.store(true);
}

std::size_t PendingFileCount() noexcept { return pending.PendingCount(); }

void SetTerminalRestore(RestoreFunction restore) { restore_terminal = restore; }

void RestoreTerminal() noexcept {
  if (RestoreFunction restore = restore_terminal.exchange(nullptr)) restore();
}

}  // namespace talovex::exit_guard
