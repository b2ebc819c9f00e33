// Whole runs on the demo board pinned to the byte: /r with the generator
// seeded with a fixed number, and an interactive session that builds three
// kinds, each in a style of its own. Every display file, the console byte
// stream and the screen at every key wait are kept as SHA-256 digests in
// tests/pins/, so a change of structure that changes any output shows here.
//
// When an output is meant to change (the demo's art is redrawn, say), write
// the pins anew and look at the difference before committing it:
//
//   TALOVEX_UPDATE_PINS=1 ctest --test-dir build -R Pins
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/entry.hpp"
#include "support/program_bench.hpp"
#include "support/sha256.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// One digest per output, by name: "console", "screens" and the display files.
using Pins = std::map<std::string, std::string>;

std::string Pin(std::string_view bytes) { return test::Sha256(bytes) + " " + std::to_string(bytes.size()); }

// Every cell, the cursor and its shape of each screen, as bytes.
std::string ScreenBytes(const Screen& screen) {
  std::string bytes;
  bytes.reserve(2 * kCells + 4);
  for (const Cell& cell : screen.cells) {
    bytes.push_back(static_cast<char>(cell.ch));
    bytes.push_back(static_cast<char>(cell.attr));
  }
  bytes.push_back(static_cast<char>(screen.column));
  bytes.push_back(static_cast<char>(screen.row));
  bytes.push_back(static_cast<char>(screen.shape.start));
  bytes.push_back(static_cast<char>(screen.shape.end));
  return bytes;
}

Pins RunOnDemoBoard(test::ProgramBench& bench) {
  test::CopyDemoBoard(bench.dir.path());
  const RunResult result = RunTalovex(bench.program);
  EXPECT_EQ(result.exit_code, 0) << result.message;
  Pins pins;
  pins["console"] = Pin(bench.display.bytes());
  std::string screens;
  for (const Screen& shot : bench.display.shots()) screens += ScreenBytes(shot);
  screens += ScreenBytes(bench.screen());
  pins["screens"] = Pin(screens);
  for (const auto& entry : fs::directory_iterator(bench.dir / "bbs" / "DISPLAY")) {
    const std::string name = entry.path().filename().string();
    if (name != ".keep") pins["DISPLAY/" + name] = Pin(test::ReadFile(entry.path()));
  }
  return pins;
}

fs::path PinFile(std::string_view run) { return test::SourceDir() / "tests" / "pins" / (std::string(run) + ".txt"); }

std::string FormatPins(std::string_view run, const Pins& pins) {
  std::string text = "# SHA-256 and size of every output of the " + std::string(run) +
                     " run on the demo board (tests/pins_test.cpp).\n"
                     "# Regenerate: TALOVEX_UPDATE_PINS=1 ctest --test-dir build -R Pins\n";
  for (const auto& [name, pin] : pins) text += name + " " + pin + "\n";
  return text;
}

Pins ReadPins(const fs::path& file) {
  Pins pins;
  std::istringstream in(test::ReadFile(file));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    pins[line.substr(0, space)] = line.substr(space + 1);
  }
  return pins;
}

void ExpectPinned(std::string_view run, const Pins& actual) {
  const fs::path file = PinFile(run);
  if (std::getenv("TALOVEX_UPDATE_PINS") != nullptr) {
    test::WriteFile(file, FormatPins(run, actual));
    GTEST_SKIP() << "pins written to " << file;
  }
  const Pins pinned = ReadPins(file);
  for (const auto& [name, pin] : pinned) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      ADD_FAILURE() << name << " is pinned but was not written";
    } else {
      EXPECT_EQ(found->second, pin) << name << " differs from its pin in " << file;
    }
  }
  for (const auto& [name, pin] : actual)
    EXPECT_TRUE(pinned.contains(name)) << name << " was written but has no pin in " << file;
}

TEST(Pins, AutomaticRunOnTheDemoBoard) {
  // Seed 3 draws all three random styles among the ten kinds.
  test::ProgramBench bench({}, {"/r"}, 3);
  const Pins pins = RunOnDemoBoard(bench);
  std::set<int> styles;
  for (const auto& draw : bench.random.draws) styles.insert(draw.value + 1);
  EXPECT_EQ(styles, (std::set<int>{1, 2, 3}));
  ExpectPinned("automatic", pins);
}

TEST(Pins, InteractiveSessionOnTheDemoBoard) {
  const std::string enter = "\r";
  const std::string script = enter +                                               // the title screen
                             enter + test::kRight + test::kDown + enter + enter +  // Main Menu, style 4, All Done
                             test::Repeat(test::kDown, 8) + enter + test::kRight + enter + enter +  // conferences, 2
                             test::Repeat(test::kDown, 9) + enter + test::kDown + enter + enter +   // file areas, 3
                             test::Repeat(test::kDown, 10) + enter;                                 // Quit
  test::ProgramBench bench(script);
  const Pins pins = RunOnDemoBoard(bench);
  EXPECT_EQ(bench.keys.left(), 0u);
  ExpectPinned("interactive", pins);
}

}  // namespace
}  // namespace talovex
