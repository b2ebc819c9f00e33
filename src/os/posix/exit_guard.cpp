#include "os/exit_guard.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "os/interrupted.hpp"
#include "os/pending_registry.hpp"

namespace talovex::exit_guard {
namespace {

using namespace registry;

Registry pending;
// Changes to the registry in progress, and whether a handler is ending the
// process: each side sets its own first and then looks at the other's, so at
// least one of them sees the other.
std::atomic<int> changing{0};
std::atomic<bool> ending{false};
std::atomic<RestoreFunction> restore_terminal{nullptr};

// How long a handler waits for another thread's change: each a rename or a
// removal, so a second is far more than enough.
constexpr int kWaitSteps = 1000;
constexpr long kWaitStepNanoseconds = 1'000'000;

// Every signal, the faults included: a SIGSEGV sent from outside is one more
// ending signal, and were it let in on a thread inside a change, its handler
// would wait for that very change. A real fault inside a change (a few
// system calls on the registry's own memory) would end the process without
// the clean-up, as a fault the signal's mask holds back does.
sigset_t OutsideSignals() {
  sigset_t set;
  sigfillset(&set);
  return set;
}

// One change to the registry: the outside signals are blocked on this thread
// until it is made. When a handler is already ending the process, the change
// is never made: the thread waits for the end.
class Change {
 public:
  Change() {
    const sigset_t outside = OutsideSignals();
    ::pthread_sigmask(SIG_BLOCK, &outside, &saved_);
    changing.fetch_add(1);
    if (ending.load()) {
      changing.fetch_sub(1);
      for (;;) ::pause();
    }
  }
  ~Change() {
    changing.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;

 private:
  sigset_t saved_;
};

void RandomLetters(char* out) {
  RandomBytes random;
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // No entropy yet (early boot).
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    MixedBytes(static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32), random);
  }
  LettersOf(random, out);
}

// The scratch folder's depth is the workbench's board and gallery (a few
// folders down); past this, what is left stays.
constexpr int kDeepestFolder = 16;
// A folder is emptied again while something still adds to it (a builder
// that has not yet ended), at most this many times.
constexpr int kEmptyingPasses = 64;
constexpr unsigned kListingBytes = 2048;

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void RemoveTree(int parent, const char* name, int depth) noexcept;

// Removes what the open folder holds; false when it held nothing more.
bool RemoveEntries(int folder, int depth) noexcept {
  bool found = false;
  ::lseek(folder, 0, SEEK_SET);
  // getdents64, not readdir: opendir allocates, which a handler may not.
  alignas(dirent64) char listing[kListingBytes];
  for (ssize_t length; (length = ::getdents64(folder, listing, sizeof listing)) > 0;) {
    for (ssize_t at = 0; at < length;) {
      const auto* entry = reinterpret_cast<const dirent64*>(listing + at);
      at += entry->d_reclen;
      if (IsDotOrDotDot(entry->d_name)) continue;
      found = true;
      RemoveTree(folder, entry->d_name, depth);
    }
  }
  return found;
}

// A link or a file is unlinked; a folder is emptied first, opened without
// following a link, so nothing outside the tree is ever touched.
void RemoveTree(int parent, const char* name, int depth) noexcept {
  if (::unlinkat(parent, name, 0) == 0 || (errno != EISDIR && errno != EPERM) || depth <= 0) return;
  const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  for (int pass = 0; pass < kEmptyingPasses; ++pass) {
    if (!RemoveEntries(folder, depth - 1)) break;
  }
  ::close(folder);
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

void RemoveScratchFolder() noexcept {
  if (pending.scratch.state.load() != kPending) return;
  for (int pass = 0; pass < kEmptyingPasses; ++pass) {
    RemoveTree(AT_FDCWD, pending.scratch.path, kDeepestFolder);
    struct stat left;
    if (::lstat(pending.scratch.path, &left) != 0) break;
  }
  pending.scratch.state.store(kFree);
}

}  // namespace

PendingFile CreatePendingFile(const PathChar* prefix, PathChar* path_out) {
  const std::size_t length = std::strlen(prefix);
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
  std::memcpy(path, prefix, length);
  for (int attempt = 0; attempt < kTriesForAName; ++attempt) {
    RandomLetters(path + length);
    // The kernel applies the umask, as for any new file.
    const int fd = RetryInterrupted([path] { return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); });
    if (fd >= 0) {
      pending.files[slot].state.store(kPending);
      std::memcpy(path_out, path, length + kRandomLetters + 1);
      return {slot, fd};
    }
    if (errno != EEXIST) break;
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
  const Change change;
  if (::rename(pending.files[slot].path, target) != 0) return false;
  pending.files[slot].state.store(kFree);
  return true;
}

void RemovePendingFile(int slot) noexcept {
  if (!pending.Pending(slot)) return;
  const Change change;
  ::unlink(pending.files[slot].path);
  pending.files[slot].state.store(kFree);
}

bool CreateScratchFolder(PathChar* path) {
  const std::size_t length = std::strlen(path);
  if (length >= kMaxPendingPath) {
    errno = ENAMETOOLONG;
    return false;
  }
  const Change change;
  if (!pending.TakeScratch()) {
    errno = EEXIST;
    return false;
  }
  std::memcpy(pending.scratch.path, path, length + 1);
  if (::mkdtemp(pending.scratch.path) == nullptr) {
    const int error = errno;
    pending.scratch.state.store(kFree);
    errno = error;
    return false;
  }
  std::memcpy(path, pending.scratch.path, length + 1);
  pending.scratch.state.store(kPending);
  return true;
}

bool MakeFolder(const PathChar* path) {
  const Change change;
  return ::mkdir(path, 0755) == 0;
}

void RemovePendingFiles() noexcept {
  ending.store(true);
  // Only other threads can be inside a change: this one has the outside
  // signals blocked while it makes one.
  const timespec step{0, kWaitStepNanoseconds};
  for (int i = 0; i < kWaitSteps && changing.load() > 0; ++i) ::nanosleep(&step, nullptr);
  for (Slot& slot : pending.files) {
    if (slot.state.load() != kPending) continue;
    ::unlink(slot.path);
    slot.state.store(kFree);
  }
  RemoveScratchFolder();
}

std::size_t PendingFileCount() noexcept { return pending.PendingCount(); }

void SetTerminalRestore(RestoreFunction restore) { restore_terminal = restore; }

void RestoreTerminal() noexcept {
  if (RestoreFunction restore = restore_terminal.exchange(nullptr)) restore();
}

}  // namespace talovex::exit_guard
