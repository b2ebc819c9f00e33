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

namespace talovex::exit_guard {
namespace {

enum SlotState : int { kFree, kTaken, kPending };

struct Slot {
  std::atomic<int> state{kFree};
  PathChar path[kMaxPendingPath];
};

Slot slots[kMaxPendingFiles];
// Changes to the registry in progress, and whether a handler is ending the
// process: each side sets its own first and then looks at the other's, so at
// least one of them sees the other.
std::atomic<int> changing{0};
std::atomic<bool> ending{false};
std::atomic<RestoreFunction> restore_terminal{nullptr};

Slot scratch;

constexpr int kTriesForAName = 100;
constexpr int kRandomLetters = 6;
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
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uint8_t random[kRandomLetters];
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // No entropy yet (early boot): the clock and the process differ enough,
    // as the exclusive create settles any clash.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t mix = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32);
    for (std::uint8_t& byte : random) {
      mix = mix * 6364136223846793005u + 1442695040888963407u;
      byte = static_cast<std::uint8_t>(mix >> 56);
    }
  }
  for (int i = 0; i < kRandomLetters; ++i) out[i] = kLetters[random[i] % (sizeof kLetters - 1)];
  out[kRandomLetters] = '\0';
}

int TakeFreeSlot() {
  for (std::size_t i = 0; i < kMaxPendingFiles; ++i) {
    int expected = kFree;
    if (slots[i].state.compare_exchange_strong(expected, kTaken)) return static_cast<int>(i);
  }
  return -1;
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
  if (scratch.state.load() != kPending) return;
  for (int pass = 0; pass < kEmptyingPasses; ++pass) {
    RemoveTree(AT_FDCWD, scratch.path, kDeepestFolder);
    struct stat left;
    if (::lstat(scratch.path, &left) != 0) break;
  }
  scratch.state.store(kFree);
}

bool Pending(int slot) {
  return slot >= 0 && static_cast<std::size_t>(slot) < kMaxPendingFiles && slots[slot].state.load() == kPending;
}

}  // namespace

PendingFile CreatePendingFile(const PathChar* prefix, PathChar* path_out) {
  const std::size_t length = std::strlen(prefix);
  if (length + kRandomLetters >= kMaxPendingPath) {
    errno = ENAMETOOLONG;
    return {};
  }
  const Change change;
  const int slot = TakeFreeSlot();
  if (slot < 0) {
    errno = EMFILE;
    return {};
  }
  PathChar* path = slots[slot].path;
  std::memcpy(path, prefix, length);
  for (int attempt = 0; attempt < kTriesForAName; ++attempt) {
    RandomLetters(path + length);
    // The kernel applies the umask, as for any new file.
    const int fd = RetryInterrupted([path] { return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); });
    if (fd >= 0) {
      slots[slot].state.store(kPending);
      std::memcpy(path_out, path, length + kRandomLetters + 1);
      return {slot, fd};
    }
    if (errno != EEXIST) break;
  }
  const int error = errno;
  slots[slot].state.store(kFree);
  errno = error;
  return {};
}

bool RenamePendingFile(int slot, const PathChar* target) {
  if (!Pending(slot)) {
    errno = EBADF;
    return false;
  }
  const Change change;
  if (::rename(slots[slot].path, target) != 0) return false;
  slots[slot].state.store(kFree);
  return true;
}

void RemovePendingFile(int slot) noexcept {
  if (!Pending(slot)) return;
  const Change change;
  ::unlink(slots[slot].path);
  slots[slot].state.store(kFree);
}

bool CreateScratchFolder(PathChar* path) {
  const std::size_t length = std::strlen(path);
  if (length >= kMaxPendingPath) {
    errno = ENAMETOOLONG;
    return false;
  }
  const Change change;
  int expected = kFree;
  if (!scratch.state.compare_exchange_strong(expected, kTaken)) {
    errno = EEXIST;
    return false;
  }
  std::memcpy(scratch.path, path, length + 1);
  if (::mkdtemp(scratch.path) == nullptr) {
    const int error = errno;
    scratch.state.store(kFree);
    errno = error;
    return false;
  }
  std::memcpy(path, scratch.path, length + 1);
  scratch.state.store(kPending);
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
  for (Slot& slot : slots) {
    if (slot.state.load() != kPending) continue;
    ::unlink(slot.path);
    slot.state.store(kFree);
  }
  RemoveScratchFolder();
}

std::size_t PendingFileCount() noexcept {
  std::size_t count = 0;
  for (const Slot& slot : slots) count += slot.state.load() == kPending ? 1 : 0;
  return count;
}

void SetTerminalRestore(RestoreFunction restore) { restore_terminal = restore; }

void RestoreTerminal() noexcept {
  if (RestoreFunction restore = restore_terminal.exchange(nullptr)) restore();
}

}  // namespace talovex::exit_guard
