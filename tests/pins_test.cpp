// Whole runs on the demo board pinned to the byte: /r with the generator
// seeded with a fixed number, and an interactive session that builds three
// kinds, each in a style of its own. Every display file, the console byte
// stream and the screen at every key wait are kept as SHA-256 digests in
// tests/pins/RUN.txt, so a change of structure that changes any output shows
// here. Beside the digests of the demo board's runs, tests/pins/RUN/ holds
// what they cover as text a reviewer reads: every page of every display file
// as a caller's screen shows it, and the screens at the key waits, row by row
// with the colours named. A changed output names its first differing page
// and row.
//
// When an output is meant to change (the demo's art is redrawn, say), write
// the pins anew and look at the difference before committing it:
//
//   TALOVEX_UPDATE_PINS=1 ctest --test-dir build -R Pins
//   git diff tests/pins/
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
#include "emu/colour.hpp"
#include "emu/cp437.hpp"
#include "pages/display_pages.hpp"
#include "support/memory_host.hpp"
#include "support/program_bench.hpp"
#include "support/sha256.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// One digest per output, by name: "console", "screens" and the display files.
using Pins = std::map<std::string, std::string>;
// The same outputs as text, by the name of their golden file: "screens.txt",
// "MAIN10.ANS.txt", ...
using Goldens = std::map<std::string, std::string>;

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

// "light grey on blue", and " blinking" for the blink bit.
std::string ColoursOf(std::uint8_t attr) {
  std::string colours =
      std::string(ColourName(ForegroundOf(attr))) + " on " + std::string(ColourName(BackgroundOf(attr)));
  if (attr & kBlinkBit) colours += " blinking";
  return colours;
}

// A screen row by row: its number and its 80 glyphs between bars, then the
// columns of each colour pair in turn.
std::string ScreenText(const Screen& screen) {
  std::string text;
  for (int row = 0; row < kRows; ++row) {
    text += (row < 9 ? " " : "") + std::to_string(row + 1) + " |";
    for (int col = 0; col < kColumns; ++col) AppendUtf8(text, Cp437ToUnicode(screen.At(col, row).ch));
    text += "|\n   ";
    for (int col = 0; col < kColumns;) {
      const std::uint8_t attr = screen.At(col, row).attr;
      int end = col + 1;
      while (end < kColumns && screen.At(end, row).attr == attr) ++end;
      const std::string columns =
          end == col + 1 ? std::to_string(end) : std::to_string(col + 1) + "-" + std::to_string(end);
      text += (col == 0 ? " " : ", ") + columns + " " + ColoursOf(attr);
      col = end;
    }
    text += "\n";
  }
  return text;
}

std::string ScreensText(const std::vector<Screen>& shots, const Screen& last) {
  std::string text;
  for (std::size_t i = 0; i <= shots.size(); ++i) {
    const Screen& screen = i < shots.size() ? shots[i] : last;
    text +=
        i < shots.size() ? "screen " + std::to_string(i + 1) + " (a key is awaited)" : std::string("the last screen");
    text += ", the cursor at column " + std::to_string(screen.column + 1) + ", row " + std::to_string(screen.row + 1) +
            ", its shape lines " + std::to_string(screen.shape.start) + "-" + std::to_string(screen.shape.end) + "\n";
    text += ScreenText(screen);
  }
  return text;
}

// Every page of a display file as a caller's screen shows it.
std::string DisplayFileText(const fs::path& file) {
  std::string text;
  PageReader reader;
  EXPECT_TRUE(reader.Open(file)) << file;
  while (reader.Next()) text += "page " + std::to_string(reader.page() + 1) + "\n" + ScreenText(reader.screen());
  EXPECT_EQ(reader.error(), 0) << file;
  return text;
}

struct RunOutputs {
  Pins pins;
  Goldens goldens;
};

// The screens at the key waits and the last one, and the display files, of
// a run in `dir`.
RunOutputs Outputs(const fs::path& dir, const std::vector<Screen>& shots, const Screen& last) {
  RunOutputs run;
  std::string screens;
  for (const Screen& shot : shots) screens += ScreenBytes(shot);
  screens += ScreenBytes(last);
  run.pins["screens"] = Pin(screens);
  run.goldens["screens.txt"] = ScreensText(shots, last);
  for (const auto& entry : fs::directory_iterator(dir / "bbs" / "DISPLAY")) {
    const std::string name = entry.path().filename().string();
    if (name == ".keep") continue;
    run.pins["DISPLAY/" + name] = Pin(test::ReadFile(entry.path()));
    run.goldens[name + ".txt"] = DisplayFileText(entry.path());
  }
  return run;
}

RunOutputs RunOnDemoBoard(test::ProgramBench& bench) {
  test::CopyDemoBoard(bench.dir.path());
  const RunResult result = RunTalovex(bench.program);
  EXPECT_EQ(result.exit_code, 0) << result.message;
  RunOutputs run = Outputs(bench.dir.path(), bench.display.shots(), bench.screen());
  run.pins["console"] = Pin(bench.display.bytes());
  return run;
}

fs::path PinFile(std::string_view run) { return test::SourceDir() / "tests" / "pins" / (std::string(run) + ".txt"); }
fs::path GoldenDir(std::string_view run) { return test::SourceDir() / "tests" / "pins" / std::string(run); }

bool IsRowLine(const std::string& line) { return line.size() > 3 && line[2] == ' ' && line[3] == '|'; }

// "page 2, row 14" for the row line "14 |...", under its page's heading.
std::string RowPlace(const std::string& heading, const std::string& row_line) {
  return heading + ", row " + row_line.substr(row_line[0] == ' ' ? 1 : 0, row_line[0] == ' ' ? 1 : 2);
}

// Where a golden text and the output's text first part: "page 2, row 14" and
// both lines.
std::string FirstDifference(const std::string& pinned, const std::string& now) {
  std::istringstream a(pinned), b(now);
  std::string heading = "the start", place = "the start", line_a, line_b;
  for (;;) {
    const bool more_a = static_cast<bool>(std::getline(a, line_a));
    const bool more_b = static_cast<bool>(std::getline(b, line_b));
    if (!more_a && !more_b) return "nowhere";
    if (!more_a) line_a = "(the end)";
    if (!more_b) line_b = "(the end)";
    if (line_a != line_b) {
      // A colour line belongs to the row above it.
      const std::string where = IsRowLine(line_a)            ? RowPlace(heading, line_a)
                                : line_a.starts_with("    ") ? place + ", its colours"
                                                             : place;
      return where + ":\n  pinned: " + line_a + "\n  now:    " + line_b;
    }
    if (line_a.starts_with("page ") || line_a.starts_with("screen ") || line_a.starts_with("the last screen")) {
      heading = place = line_a.substr(0, line_a.find(','));
    } else if (IsRowLine(line_a)) {
      place = RowPlace(heading, line_a);
    }
  }
}

void ExpectGoldens(std::string_view run, const Goldens& goldens) {
  const fs::path dir = GoldenDir(run);
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) found.insert(entry.path().filename().string());
  for (const auto& [name, text] : goldens) {
    if (!found.contains(name)) {
      ADD_FAILURE() << name << " was made but has no golden text in " << dir;
      continue;
    }
    const std::string pinned = test::ReadFile(dir / name);
    EXPECT_TRUE(pinned == text) << dir / name << " differs at " << FirstDifference(pinned, text);
  }
  for (const std::string& name : found)
    EXPECT_TRUE(goldens.contains(name)) << dir / name << " has no output of the run any more";
}

void WriteGoldens(std::string_view run, const Goldens& goldens) {
  const fs::path dir = GoldenDir(run);
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& [name, text] : goldens) test::WriteFile(dir / name, text);
}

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

// The digests, and the golden texts where a run keeps them.
void ExpectPinned(std::string_view run, const Pins& actual, const Goldens* goldens = nullptr) {
  if (std::getenv("TALOVEX_UPDATE_PINS") != nullptr) {
    test::WriteFile(PinFile(run), FormatPins(run, actual));
    if (goldens != nullptr) WriteGoldens(run, *goldens);
    GTEST_SKIP() << "pins written to " << PinFile(run);
  }
  if (goldens != nullptr) ExpectGoldens(run, *goldens);
  ExpectAsPinned(run, actual);
}

// A changed output is named by the place a reviewer looks for in the golden
// text: the page or screen and the row, and a colour line by its row.
TEST(Pins, FirstDifferenceNamesItsPageAndRow) {
  const std::string pinned =
      "page 1, of MAIN10.ANS\n 1 |a|\n 2 |b|\n    2-80 white on black\n"
      "page 2, of MAIN10.ANS\n 9 |c|\n10 |d|\n14 |e|\n    1-80 red on black\n";
  struct Change {
    std::string from, to;
    std::string place;
  };
  const std::vector<Change> changes = {
      {.from = " 2 |b|", .to = " 2 |B|", .place = "page 1, row 2:"},
      {.from = "10 |d|", .to = "10 |D|", .place = "page 2, row 10:"},
      {.from = "14 |e|", .to = "14 |E|", .place = "page 2, row 14:"},
      {.from = "    2-80 white on black", .to = "    2-80 grey on black", .place = "page 1, row 2, its colours:"},
      {.from = "    1-80 red on black", .to = "    1-80 blue on black", .place = "page 2, row 14, its colours:"},
  };
  for (const Change& change : changes) {
    std::string now = pinned;
    now.replace(now.find(change.from), change.from.size(), change.to);
    EXPECT_TRUE(FirstDifference(pinned, now).starts_with(change.place))
        << change.from << " -> " << FirstDifference(pinned, now);
  }
  EXPECT_EQ(FirstDifference(pinned, pinned), "nowhere");
  EXPECT_TRUE(FirstDifference(pinned, pinned + "page 3\n").starts_with("page 2, row 14:"));
}

TEST(Pins, AutomaticRunOnTheDemoBoard) {
  // Seed 3 draws all three random styles among the ten kinds.
  test::ProgramBench bench({}, {"/r"}, 3);
  const RunOutputs run = RunOnDemoBoard(bench);
  std::set<int> styles;
  for (const auto& draw : bench.random.draws) styles.insert(draw.value + 1);
  EXPECT_EQ(styles, (std::set<int>{1, 2, 3}));
  ExpectPinned("automatic", run.pins, &run.goldens);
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
      pins = Outputs(dir.path(), display.shots(), console.screen()).pins;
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
  Pins pins = Outputs(bench.dir.path(), bench.display.shots(), bench.screen()).pins;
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
  const RunOutputs run = RunOnDemoBoard(bench);
  EXPECT_EQ(bench.keys.left(), 0u);
  ExpectPinned("interactive", run.pins, &run.goldens);
}

}  // namespace
}  // namespace talovex
