// A whole program in memory: the console on a MemoryDisplay that keeps the
// screen at every key wait, scripted keys, no real delay, and the program's
// own files in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "emu/keyboard.hpp"
#include "run/program.hpp"
#include "run/random.hpp"
#include "support/memory_host.hpp"
#include "support/test_support.hpp"

namespace talovex::test {

// Keeps the screen as it stood each time the program waited for a key.
class SnapshotDisplay : public MemoryDisplay {
 public:
  void Present(const Screen& screen) override {
    MemoryDisplay::Present(screen);
    shots_.push_back(screen);
  }
  const std::vector<Screen>& shots() const { return shots_; }

 private:
  std::vector<Screen> shots_;
};

// The program's generator with a fixed seed wherever it would read the clock.
class FixedSeedRandom : public Randomizer {
 public:
  explicit FixedSeedRandom(std::uint64_t seed = 1) : seed_(seed) {}
  void SeedFromTimeOfDay() override {
    ++seedings;
    engine_.Seed(seed_);
  }
  int Draw(int n) override {
    const int value = engine_.Draw(n);
    draws.push_back({n, value});
    return value;
  }
  struct Drawn {
    int n;
    int value;
  };
  int seedings = 0;
  std::vector<Drawn> draws;

 private:
  std::uint64_t seed_;
  TimeOfDayRandom engine_;
};

struct ProgramBench {
  explicit ProgramBench(std::string_view script = {}, std::vector<std::string> params = {}, std::uint64_t seed = 1)
      : keys(script), random(seed), program(console, random, std::move(params), dir.path()) {}

  // Opens TALOVEX.CFG as the entry would, for code run without the entry.
  void OpenConfig() { program.config.Open(dir / "TALOVEX.CFG"); }
  const Screen& screen() const { return console.screen(); }
  // The screen at the n-th key wait (0-based).
  const Screen& shot(std::size_t n) const { return display.shots().at(n); }

  TempDir dir;
  SnapshotDisplay display;
  ScriptedKeys keys;
  int delays = 0;
  Console console{display, keys, [this] { ++delays; }};
  FixedSeedRandom random;
  Program program;
};

// Extended keys as the keyboard gives them: 0, then the scan code.
inline std::string Extended(std::uint8_t scan_code) { return {'\0', static_cast<char>(scan_code)}; }
inline const std::string kDown = Extended(scan::kDown);
inline const std::string kUp = Extended(scan::kUp);
inline const std::string kLeft = Extended(scan::kLeft);
inline const std::string kRight = Extended(scan::kRight);
inline const std::string kF1 = Extended(scan::kF1);

inline std::string Repeat(const std::string& keys, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += keys;
  return all;
}

}  // namespace talovex::test

namespace talovex::test {

// n characters from (col, row), 1-based as the console counts.
inline std::string Cells(const Screen& screen, int col, int row, int n) {
  return screen.RowText(row - 1).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(n));
}

// Every one of n cells from (col, row) has this attribute.
inline ::testing::AssertionResult AttrRun(const Screen& screen, int col, int row, int n, std::uint8_t attr) {
  for (int c = col; c < col + n; ++c) {
    const std::uint8_t at = screen.At(c - 1, row - 1).attr;
    if (at != attr)
      return ::testing::AssertionFailure() << "column " << c << " row " << row << ": attribute " << std::hex << int{at}
                                           << ", wanted " << int{attr} << "\n  row: " << screen.RowAttributes(row - 1);
  }
  return ::testing::AssertionSuccess();
}

// A file of a directory found as DOS finds it, without regard to letter
// case (display names are the file layer's to match); empty when none is.
inline std::filesystem::path FindIgnoringCase(const std::filesystem::path& dir, const std::string& name) {
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (lower(entry.path().filename().string()) == lower(name)) return entry.path();
  return {};
}

// A copy of the demo board, without the display files an earlier run of
// the README's first command left in it.
inline void CopyDemoBoard(const std::filesystem::path& to) {
  std::filesystem::copy(SourceDir() / "demo", to, std::filesystem::copy_options::recursive);
  for (const auto& entry : std::filesystem::directory_iterator(to / "bbs" / "DISPLAY"))
    if (entry.path().filename() != ".keep") std::filesystem::remove_all(entry.path());
}

}  // namespace talovex::test
