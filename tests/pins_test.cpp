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
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/entry.hpp"
#include "big_board.hpp"
#include "support/memory_host.hpp"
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

// The screens at the key waits and the last one, and the display files, of
// a run in `dir`.
Pins Outputs(const fs::path& dir, const std::vector<Screen>& shots, const Screen& last) {
  Pins pins;
  std::string screens;
  for (const Screen& shot : shots) screens += ScreenBytes(shot);
  screens += ScreenBytes(last);
  pins["screens"] = Pin(screens);
  for (const auto& entry : fs::directory_iterator(dir / "bbs" / "DISPLAY")) {
    const std::string name = entry.path().filename().string();
    if (name != ".keep") pins["DISPLAY/" + name] = Pin(test::ReadFile(entry.path()));
  }
  return pins;
}

Pins RunOnDemoBoard(test::ProgramBench& bench) {
  test::CopyDemoBoard(bench.dir.path());
  const RunResult result = RunTalovex(bench.program);
  EXPECT_EQ(result.exit_code, 0) << result.message;
  Pins pins = Outputs(bench.dir.path(), bench.display.shots(), bench.screen());
  pins["console"] = Pin(bench.display.bytes());
  return pins;
}

fs::path PinFile(std::string_view run) { return test::SourceDir() / "tests" / "pins" / (std::string(run) + ".txt"); }

std::string FormatPins(std::string_view run, const Pins& pins) {
  std::string text = "# SHA-256 and size of every output of the " + std::string(run) +
                     " run (tests/pins_test.cpp).\n"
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

// Another run that must give what a pinned run gave; `unmade` names the
// outputs of the pinned run that this one does not make.
void ExpectAsPinned(std::string_view run, const Pins& actual, const std::set<std::string>& unmade = {}) {
  const fs::path file = PinFile(run);
  const Pins pinned = ReadPins(file);
  for (const auto& [name, pin] : pinned) {
    if (unmade.contains(name)) continue;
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

void ExpectPinned(std::string_view run, const Pins& actual) {
  if (std::getenv("TALOVEX_UPDATE_PINS") != nullptr) {
    test::WriteFile(PinFile(run), FormatPins(run, actual));
    GTEST_SKIP() << "pins written to " << PinFile(run);
  }
  ExpectAsPinned(run, actual);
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

// The display the program picks for its standard output, watched: the
// screens it is given at the key waits are kept.
class WatchedDisplay : public HostDisplay {
 public:
  explicit WatchedDisplay(int fd) : display_(DisplayFor(fd, fd)) {}
  void Output(std::span<const std::uint8_t> bytes) override { display_->Output(bytes); }
  bool KeepsStream() const override { return display_->KeepsStream(); }
  void Bell() override { display_->Bell(); }
  void Changed(const Screen& screen) override { display_->Changed(screen); }
  void Present(const Screen& screen) override {
    shots_.push_back(screen);
    display_->Present(screen);
  }
  const std::vector<Screen>& shots() const { return shots_; }

 private:
  std::unique_ptr<HostDisplay> display_;
  std::vector<Screen> shots_;
};

// The same seeded run with standard output to /dev/null, where no console
// stream is made at all, and to a file, which gets the stream: the same
// display files and screens, and in the file the same stream.
TEST(Pins, AutomaticRunToDevNullAndToAFile) {
  test::TempDir out;
  for (const std::string& stdout_path : {std::string("/dev/null"), (out / "console").string()}) {
    SCOPED_TRACE(stdout_path);
    const int fd = ::open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    test::TempDir dir;
    test::CopyDemoBoard(dir.path());
    Pins pins;
    {
      WatchedDisplay display(fd);
      ScriptedKeys keys;
      Console console(display, keys, [] {});
      test::FixedSeedRandom random(3);
      Program program(console, random, {"/r"}, dir.path());
      const RunResult result = RunTalovex(program);
      EXPECT_EQ(result.exit_code, 0) << result.message;
      pins = Outputs(dir.path(), display.shots(), console.screen());
    }
    ::close(fd);
    if (stdout_path == "/dev/null") {
      ExpectAsPinned("automatic", pins, {"console"});
    } else {
      pins["console"] = Pin(test::ReadFile(stdout_path));
      ExpectAsPinned("automatic", pins);
    }
  }
}

// A board of the benchmarks' generator, small but with many pages to a
// display file: page breaks, numbers running on across pages, the marked
// file areas, a template shown again and again.
TEST(Pins, AutomaticRunOnABoardOfManyPages) {
  test::ProgramBench bench({}, {"/r"}, 3);
  bench::WriteBigBoard(bench.dir.path(),
                       {.levels = 4, .conferences = 150, .file_areas = 150, .source_lines = 80, .seed = 1});
  const RunResult result = RunTalovex(bench.program);
  EXPECT_EQ(result.exit_code, 0) << result.message;
  Pins pins = Outputs(bench.dir.path(), bench.display.shots(), bench.screen());
  pins["console"] = Pin(bench.display.bytes());
  ExpectPinned("many-pages", pins);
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
