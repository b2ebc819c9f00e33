// Builds a large BBS in a temporary directory and composes all ten kinds of
// menu for it in-process, the console's bytes dropped as a non-terminal
// standard output to /dev/null would drop them. Prints pages per second,
// display file bytes per second, and the floor: the same number of bytes
// written with one large write to a file in the same directory.
//   talovex_compose_bench [--levels N] [--records N] [--lines N] [--keep]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/stop.hpp"
#include "console/console.hpp"
#include "menus/composer.hpp"
#include "run/program.hpp"
#include "run/random.hpp"

namespace fs = std::filesystem;

namespace {

// Drops the console's bytes; counts the pages by the capture's status text.
class DroppingDisplay : public talovex::HostDisplay {
 public:
  // A page counts only when the status text arrives as one whole call; split over two calls or
  // joined to other bytes it would add to bytes_ but not to pages_. The length is compared first,
  // so memcmp never reads past a shorter span.
  void Output(std::span<const std::uint8_t> bytes) override {
    bytes_ += bytes.size();
    static constexpr std::string_view kSaving = "\x1b[KSaving Screen, Please Wait";
    if (bytes.size() == kSaving.size() && std::memcmp(bytes.data(), kSaving.data(), kSaving.size()) == 0) ++pages_;
  }
  void Present(const talovex::Screen&) override {}
  std::size_t pages() const { return pages_; }
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t pages_ = 0;
  std::size_t bytes_ = 0;
};

// Both calls return at once with no key, so a wait for input cannot block the timed run.
class NoKeys : public talovex::HostKeys {
 public:
  std::optional<std::uint8_t> Poll() override { return std::nullopt; }
  std::optional<std::uint8_t> Wait() override { return std::nullopt; }
};

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// A template like the supplied art: every row painted, colours changing
// along it, box pieces and shades.
std::string Template(int style) {
  // Attributes are reset before the clear, so the screen starts from the default colours whatever
  // was drawn last.
  std::string art = "\x1b[0m\x1b[2J";
  // Row 25 stays blank: a full last row would scroll the screen.
  for (int row = 1; row <= 24; ++row) {
    art += "\x1b[" + std::to_string(row) + ";1H";
    // Ten cells start at columns 1, 9, ... 73, and each is eight bytes wide, so a row fills its 80
    // columns exactly.
    for (int column = 1; column <= 80; column += 8) {
      // Every start column is odd, so the leading 1 or 0 changes from row to row, not along a row;
      // the 0 also clears the bold left by the row before. For style 1, row 1, column 9 the sum is
      // 11, which gives "1;31;42m".
      art += "\x1b[" + std::string((row + column + style) % 2 ? "1;" : "0;") + std::to_string(30 + (column / 8) % 8) +
             ";4" + std::to_string((row + style) % 8) + "m";
      art += row == 1 || row == 24 ? std::string(8, '\xC4') : "\xB3\xB0\xB0  \xB0\xB0\xB3";
    }
  }
  return art;
}

// A fixed-size record, zero-filled, with the level as a little-endian 16-bit number at its start:
// 500 is stored as F4 01.
std::string Record(std::size_t size, std::size_t name_at, const std::string& name, int level, int mark) {
  std::string record(size, '\0');
  record[0] = static_cast<char>(level & 0xFF);
  record[1] = static_cast<char>((level >> 8) & 0xFF);
  // The replaced length and the name are both cut to 40, so the string keeps its size and the
  // fields after the name stay at their offsets.
  record.replace(name_at, std::min<std::size_t>(name.size(), 40), name.substr(0, 40));
  // The size tells the two record types apart: only the 512-byte file area carries a mark, and -1
  // is stored as FF FF.
  if (size == 512) {
    record[371] = static_cast<char>(mark & 0xFF);
    record[372] = static_cast<char>((mark >> 8) & 0xFF);
  }
  return record;
}

// The records count is used twice, for the conferences and again for the file areas; lines is the
// number of entries in each menu source.
struct Sizes {
  int levels = 50;
  int records = 2000;
  int lines = 300;
};

void BuildBbs(const fs::path& home, const fs::path& root, const Sizes& sizes) {
  // A fixed seed, so repeated runs with the same sizes compose the same board and their timings
  // can be compared.
  std::mt19937 random(12345);
  // Draws from 0 to levels * 10 + 9. With 50 levels that is 0 to 509, while the configured levels
  // are 10, 20, ... 500, so a few entries lie above even the top level.
  const auto level = [&] { return static_cast<int>(random() % static_cast<unsigned>(sizes.levels * 10 + 10)); };
  std::string config = root.string() + "\r\nBenchmark BBS\r\n";
  for (int i = 1; i <= sizes.levels; ++i) config += std::to_string(i * 10) + "\r\n";
  Write(home / "TALOVEX.CFG", config);
  for (const int style : talovex::kAllLayoutStyles)
    Write(home / ("MENU" + std::to_string(style) + ".ANS"), Template(style));

  const char* sources[] = {"MAIN.MNU",  "Doors.MNU",    "DoorBull.MNU", "Sysop.MNU",
                           "Files.MNU", "Bulletin.MNU", "MESSAGE.MNU",  "Question.MNU"};
  for (const char* name : sources) {
    std::string text = "Menu source header\r\n";
    for (int i = 0; i < sizes.lines; ++i) {
      const std::string description =
          (i % 17 == 0 ? "Page the Sysop, entry " : "Menu entry number ") + std::to_string(i + 1);
      // The key letter starts again after Z. Entry i = 27 becomes "B,Menu entry number 28,X.BAT,"
      // and its level.
      text += std::string(1, static_cast<char>('A' + i % 26)) + "," + description + ",X.BAT," +
              std::to_string(level()) + "\r\n";
    }
    Write(root / "NWORK" / name, text);
  }
  std::string conferences, areas;
  for (int i = 0; i < sizes.records; ++i) {
    // The mark passed here is not stored, since a 256-byte record has no place for it.
    conferences += Record(256, 20, "Conference " + std::to_string(i + 1), level(), 0);
    areas += Record(512, 6, (i % 23 == 0 ? "Sysop area " : "File area ") + std::to_string(i + 1), level(),
                    static_cast<int>(random() % 3) - 1);
  }
  Write(root / "MWORK" / "MCONF.DAT", conferences);
  Write(root / "MWORK" / "FAREA.DAT", areas);
  fs::create_directories(root / "DISPLAY");
}

// The wchar counter adds up the bytes handed to write calls, whether or not they have reached the
// disk. It covers the whole process, so callers take the difference of two readings; 0 comes back
// when the counter cannot be read.
std::uint64_t BytesWrittenByThisProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return 0;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One large write of `bytes` bytes, as the display files' bytes would need at
// the least; synced like a committed display file, and timed with and without.
std::pair<double, double> Floor(const fs::path& dir, std::size_t bytes) {
  // The buffer is filled before the clock starts, so only the open, the write and the sync are
  // timed.
  const std::string data(bytes, 'x');
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open((dir / "floor.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::size_t done = 0;
  while (done < data.size()) {
    // A write may take fewer bytes than asked, so the loop goes on from where the last one ended.
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const auto written = std::chrono::steady_clock::now();
  ::fsync(fd);
  ::close(fd);
  const auto synced = std::chrono::steady_clock::now();
  // Both times run from the same start, so the second includes the first.
  return {Seconds(written - start), Seconds(synced - start)};
}

}  // namespace

int main(int argc, char** argv) {
  Sizes sizes;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--levels" && i + 1 < argc) {
      sizes.levels = std::atoi(argv[++i]);
    } else if (arg == "--records" && i + 1 < argc) {
      sizes.records = std::atoi(argv[++i]);
    } else if (arg == "--lines" && i + 1 < argc) {
      sizes.lines = std::atoi(argv[++i]);
    } else if (arg == "--keep") {
      keep = true;
    } else {
      std::fprintf(stderr, "usage: talovex_compose_bench [--levels N] [--records N] [--lines N] [--keep]\n");
      return 2;
    }
  }
  std::string pattern = (fs::temp_directory_path() / "talovex-bench-XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so pattern holds the real folder name only
  // after this call.
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path dir = pattern;
  BuildBbs(dir / "home", dir / "bbs", sizes);

  DroppingDisplay display;
  NoKeys keys;
  talovex::Console console(display, keys, [] {});
  talovex::TimeOfDayRandom random;
  talovex::Program program(console, random, {"/r"}, dir / "home");
  if (!program.config.Open(dir / "home" / "TALOVEX.CFG")) return 1;

  // Read after BuildBbs, so the bytes of the generated board are not counted as display files.
  const std::uint64_t written_before = BytesWrittenByThisProcess();
  const auto start = std::chrono::steady_clock::now();
  try {
    // The styles are taken in turn: the remainder plus 1 stays within 1 to kStyleCount, so kinds
    // beyond the last style start again at 1.
    for (talovex::MenuKind kind : talovex::kAllMenuKinds)
      talovex::ComposeMenu(program, kind,
                           static_cast<talovex::LayoutStyle>(static_cast<int>(kind) % talovex::kStyleCount + 1));
  } catch (const talovex::ProgramStop& stop) {
    std::fprintf(stderr, "stopped: %s (%d)\n", stop.message().c_str(), stop.exit_code());
    return 1;
  }
  // The clock is read before the counter, which keeps the parsing of /proc out of the elapsed
  // time.
  const double elapsed = Seconds(std::chrono::steady_clock::now() - start);
  const std::uint64_t written = BytesWrittenByThisProcess() - written_before;

  // Before the floor's own buffer of all the bytes.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto [floor_write, floor_synced] = Floor(dir, written);
  std::printf("BBS: %d levels, %d conferences, %d file areas, %d lines a menu source\n", sizes.levels, sizes.records,
              sizes.records, sizes.lines);
  std::printf("pages: %zu in %.3f s: %.0f pages/s\n", display.pages(), elapsed,
              static_cast<double>(display.pages()) / elapsed);
  std::printf("display files: %.1f MB written: %.1f MB/s; console stream %.1f MB\n", static_cast<double>(written) / 1e6,
              static_cast<double>(written) / elapsed / 1e6, static_cast<double>(display.bytes()) / 1e6);
  // The ratios say how many times longer the run took than the bare write: 0.6 s against a floor
  // of 0.2 s prints 3.0x.
  std::printf("floor (one write of the same bytes): %.3f s, %.3f s with fsync; run/floor %.1fx, %.1fx\n", floor_write,
              floor_synced, elapsed / floor_write, elapsed / floor_synced);
  std::printf("peak memory of the run: %ld KiB\n", usage.ru_maxrss);
  if (!keep)
    fs::remove_all(dir);
  else
    std::printf("kept %s\n", dir.c_str());
  return 0;
}
