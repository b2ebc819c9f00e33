// The exit guard's registry as both platforms keep it: fixed slots that a
// handler reads without allocating, each taken by one compare-and-swap, and
// the random letters of a new name. How a change is kept from a handler and
// how files are made and removed is each platform's own (posix/, win32/);
// only they include this.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "os/exit_guard.hpp"

namespace talovex::exit_guard::registry {

enum SlotState : int { kFree, kTaken, kPending };

struct Slot {
  std::atomic<int> state{kFree};
  PathChar path[kMaxPendingPath];
};

struct Registry {
  Slot files[kMaxPendingFiles];
  Slot scratch;

  // A free slot, taken: its number, or -1 when every one is taken.
  int TakeFreeSlot() {
    for (std::size_t i = 0; i < kMaxPendingFiles; ++i) {
      int expected = kFree;
      if (files[i].state.compare_exchange_strong(expected, kTaken)) return static_cast<int>(i);
    }
    return -1;
  }
  // The scratch folder's slot, taken: false when there is one already.
  bool TakeScratch() {
    int expected = kFree;
    return scratch.state.compare_exchange_strong(expected, kTaken);
  }
  bool Pending(int slot) const {
    return slot >= 0 && static_cast<std::size_t>(slot) < kMaxPendingFiles && files[slot].state.load() == kPending;
  }
  std::size_t PendingCount() const noexcept {
    std::size_t count = 0;
    for (const Slot& slot : files) count += slot.state.load() == kPending ? 1 : 0;
    return count;
  }
};

// A name is made again, with new letters, while the one drawn is taken.
inline constexpr int kTriesForAName = 100;
inline constexpr int kRandomLetters = 6;
using RandomBytes = std::uint8_t[kRandomLetters];

// Bytes for a name when the system's generator has none to give: `seed`,
// from the clock and the process, differs enough, as the exclusive create
// settles any clash.
inline void MixedBytes(std::uint64_t seed, RandomBytes& random) {
  for (std::uint8_t& byte : random) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    byte = static_cast<std::uint8_t>(seed >> 56);
  }
}

// The letters and digits of a name, from random bytes, NUL-terminated.
inline void LettersOf(const RandomBytes& random, PathChar* out) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int i = 0; i < kRandomLetters; ++i) out[i] = static_cast<PathChar>(kLetters[random[i] % (sizeof kLetters - 1)]);
  out[kRandomLetters] = PathChar{0};
}

}  // namespace talovex::exit_guard::registry
