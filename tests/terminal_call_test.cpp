// A call as the terminals of today show it: the telnet caller's UTF-8 bytes
// in xterm and in kitty, each on an X server of its own (Xvfb), read back
// from the server's frame buffer and held against the preview's picture of
// the page, cell by cell. The terminals draw in their own glyphs, so a cell
// is compared by its foreground's colour, bright or dark, not pixel by
// pixel: a terminal that draws bold in a dark colour shows light blue as
// blue.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "emu/colour.hpp"
#include "support/missing_tool.hpp"
#include "support/png_pixels.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kPython = "/usr/bin/python3";
constexpr int kColumns = 80;
constexpr int kRows = 25;
// The picture's cells, in libansilove's font.
constexpr int kPictureCellWidth = 8;
constexpr int kPictureCellHeight = 16;
// The row where the page leaves the cursor and the view writes its prompt.
constexpr int kPromptRow = 21;
// The root window is white, and the terminals' black: what is not white is
// the terminal.
constexpr std::uint32_t kRootColour = 0xFFFFFF;

// A program of the test, ended when the test is; the first line it writes
// on standard output can be read.
class Child {
 public:
  explicit Child(std::vector<std::string> args, const fs::path& cwd = {}) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      close(out[0]);
      if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    out_ = out[0];
  }
  ~Child() {
    if (out_ >= 0) close(out_);
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  std::string FirstLine() {
    std::string said;
    char ch = 0;
    while (said.find('\n') == std::string::npos && read(out_, &ch, 1) == 1) said.push_back(ch);
    return said;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// The frame buffer Xvfb keeps in a file (-fbdir), an XWD image.
struct FrameBuffer {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// A ZPixmap of 32 bits a pixel, as Xvfb writes one of depth 24.
std::optional<FrameBuffer> ReadFrameBuffer(const fs::path& file) {
  const std::string bytes = test::ReadFile(file);
  if (bytes.size() < 100) return std::nullopt;
  const auto field = [&bytes](int index) { return BigEndian(bytes, static_cast<std::size_t>(index) * 4); };
  const std::uint32_t header_size = field(0);
  const bool lsb_first = field(7) == 0;
  const std::uint32_t bits_per_pixel = field(11);
  const std::uint32_t bytes_per_line = field(12);
  const std::uint32_t masks[3] = {field(14), field(15), field(16)};
  const std::uint32_t colours = field(19);
  if (field(2) != 2 || bits_per_pixel != 32) return std::nullopt;
  FrameBuffer frame{.width = static_cast<int>(field(4)), .height = static_cast<int>(field(5)), .pixels = {}};
  const std::size_t start = header_size + colours * 12;
  if (bytes.size() < start + bytes_per_line * static_cast<std::size_t>(frame.height)) return std::nullopt;
  frame.pixels.reserve(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const std::size_t at = start + static_cast<std::size_t>(y) * bytes_per_line + static_cast<std::size_t>(x) * 4;
      std::uint32_t value = 0;
      for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t{static_cast<std::uint8_t>(bytes[at + i])} << (lsb_first ? 8 * i : 8 * (3 - i));
      std::uint32_t rgb = 0;
      for (const std::uint32_t mask : masks) {
        const std::uint32_t shift = static_cast<std::uint32_t>(__builtin_ctz(mask));
        rgb = rgb << 8 | ((value & mask) >> shift);
      }
      frame.pixels.push_back(rgb);
    }
  return frame;
}

// The PC colour (0-15) of a pixel, or none for a blend of two that a
// terminal's smoothed glyph edge made.
std::optional<int> ColourOfPixel(std::uint32_t rgb) {
  for (int colour = 0; colour < 16; ++colour)
    if (test::kVga[colour] == rgb) return colour;
  return std::nullopt;
}

// Whether one colour lies between two others, as a smoothed edge between
// them draws it: dark grey is white a third over black.
bool Between(std::uint32_t mid, std::uint32_t a, std::uint32_t b) {
  std::optional<double> share;
  for (const int shift : {16, 8, 0}) {
    const int m = static_cast<int>((mid >> shift) & 0xFF);
    const int from = static_cast<int>((a >> shift) & 0xFF);
    const int to = static_cast<int>((b >> shift) & 0xFF);
    if (from == to) {
      if (std::abs(m - from) > 2) return false;
      continue;
    }
    const double t = static_cast<double>(m - from) / (to - from);
    if (t <= 0 || t >= 1 || (share && std::abs(*share - t) > 0.02)) return false;
    share = t;
  }
  return share.has_value();
}

// What a cell shows, by the class of its colours: its commonest colour and
// the commonest of the others (a glyph's colour, or the background under a
// glyph that covers most of the cell), each bright (8-15) or dark. A
// terminal smooths its glyphs' edges: a colour of the cell that lies
// between two others and is no more than an edge, or a lone pixel, is taken
// for a blend, and a glyph with no pixel of its own colour (a dot smoothed
// into its background) is known by its blends, or else leaves the cell
// unknown.
enum class Shade : std::uint8_t { None, Dark, Bright };
struct CellShades {
  Shade commonest = Shade::None;
  Shade other = Shade::None;
  bool known = true;
  // A glyph that covers half its cell may make either colour the commonest.
  bool operator==(const CellShades& other_cell) const {
    return (commonest == other_cell.commonest && other == other_cell.other) ||
           (commonest == other_cell.other && other == other_cell.commonest);
  }
};
Shade ShadeOf(int colour) { return colour < 0 ? Shade::None : colour >= 8 ? Shade::Bright : Shade::Dark; }

// The colour a cell's smoothed glyph has when none of its pixels is it:
// the one colour every blend lies between the cell's colour and, and no
// blend goes past. Only the greys lie on one line from black: there the
// glyph's colour is known only if the blends rule out all but one.
int GlyphColourOfBlends(int background, const std::vector<std::uint32_t>& blends) {
  int found = -1;
  for (int colour = 0; colour < 16; ++colour) {
    if (colour == background) continue;
    bool all = true;
    for (const std::uint32_t blend : blends)
      all = all && (blend == test::kVga[colour] || Between(blend, test::kVga[background], test::kVga[colour]));
    if (!all) continue;
    if (found >= 0) return -1;
    found = colour;
  }
  return found;
}

CellShades ShadesIn(const std::function<std::uint32_t(int, int)>& pixel, int width, int height) {
  std::map<int, int> counts;
  std::vector<std::uint32_t> blends;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (const std::optional<int> colour = ColourOfPixel(pixel(x, y))) {
        ++counts[*colour];
      } else {
        blends.push_back(pixel(x, y));
      }
    }
  const int edge = width * height / 10;
  std::map<int, int> kept;
  for (const auto& [colour, count] : counts) {
    bool blend = false;
    for (const auto& [a, a_count] : counts)
      for (const auto& [b, b_count] : counts)
        blend = blend || (a != colour && b != colour && Between(test::kVga[colour], test::kVga[a], test::kVga[b]));
    if ((blend && count < edge) || count < 2) {
      blends.insert(blends.end(), static_cast<std::size_t>(count), test::kVga[colour]);
    } else {
      kept[colour] = count;
    }
  }
  const auto commonest = [&kept](int besides) {
    int found = -1;
    for (const auto& [colour, count] : kept)
      if (colour != besides && (found < 0 || count > kept[found])) found = colour;
    return found;
  };
  const int first = commonest(-1);
  int second = commonest(first);
  if (second < 0 && first >= 0 && blends.size() >= 2) {
    second = GlyphColourOfBlends(first, blends);
    if (second < 0) return {.commonest = ShadeOf(first), .other = Shade::None, .known = false};
  }
  return {.commonest = ShadeOf(first), .other = ShadeOf(second), .known = true};
}

// The terminal's colour `ansi` (0-15, ANSI's order: red before blue) in the
// PC's colours.
std::uint32_t PcRgbOfAnsi(int ansi) { return test::kVga[PcColour(static_cast<std::uint8_t>(ansi & 7)) | (ansi & 8)]; }

struct Terminal {
  const char* name;
  // The command up to the program it runs, on `display`, with `home` as
  // its home, where it keeps what it caches.
  std::vector<std::string> (*command)(const std::string& display, const fs::path& home);
};

// A terminal's environment: the display, UTF-8, and a home of the test's
// for what it would keep in the user's.
std::vector<std::string> Environment(const std::string& display, const fs::path& home) {
  return {"/usr/bin/env",
          "DISPLAY=" + display,
          "LANG=C.UTF-8",
          "HOME=" + home.string(),
          "XDG_CONFIG_HOME=" + (home / "config").string(),
          "XDG_CACHE_HOME=" + (home / "cache").string(),
          "MESA_SHADER_CACHE_DISABLE=true"};
}

// The PC's sixteen colours as the terminal's palette, the PC's light grey
// on black as its own colours, 80x25 at the top left, no border.
std::vector<std::string> Xterm(const std::string& display, const fs::path& home) {
  std::vector<std::string> args = Environment(display, home);
  args.insert(args.end(), {"/usr/bin/xterm", "-geometry", "80x25+0+0", "-b", "0", "-bw", "0", "-u8", "-fa",
                           "DejaVu Sans Mono", "-fs", "11", "-fg", "#AAAAAA", "-bg", "#000000"});
  for (int colour = 0; colour < 16; ++colour) {
    char resource[40];
    std::snprintf(resource, sizeof resource, "XTerm*color%d: #%06X", colour, PcRgbOfAnsi(colour));
    args.insert(args.end(), {"-xrm", resource});
  }
  args.push_back("-e");
  return args;
}

// kitty needs OpenGL 3.3: Mesa's software renderer gives it on Xvfb.
std::vector<std::string> Kitty(const std::string& display, const fs::path& home) {
  std::vector<std::string> args = Environment(display, home);
  args.insert(args.end(), {"LIBGL_ALWAYS_SOFTWARE=1",
                           "/usr/bin/kitty",
                           "--config=NONE",
                           "-o",
                           "remember_window_size=no",
                           "-o",
                           "initial_window_width=80c",
                           "-o",
                           "initial_window_height=25c",
                           "-o",
                           "window_padding_width=0",
                           "-o",
                           "font_family=DejaVu Sans Mono",
                           "-o",
                           "font_size=11",
                           "-o",
                           "foreground=#AAAAAA",
                           "-o",
                           "background=#000000",
                           "-o",
                           "cursor_blink_interval=0"});
  for (int colour = 0; colour < 16; ++colour) {
    char option[40];
    std::snprintf(option, sizeof option, "color%d=#%06X", colour, PcRgbOfAnsi(colour));
    args.insert(args.end(), {"-o", option});
  }
  return args;
}

// What was left out of the comparison and what differed.
struct Comparison {
  int cells = 0;
  int right = 0;
  int unknown = 0;  // cells of dots smoothed into their background
  std::string first_wrong;
};

class TerminalCall : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    board_ = std::make_unique<test::TempDir>();
    fs::copy(test::SourceDir() / "demo", board_->path(), fs::copy_options::recursive);
    const test::ProcessResult built = test::RunBinary({test::TalovexBinary(), "/r"}, {.cwd = board_->path()});
    ASSERT_EQ(built.exit_code, 0) << built.err;
  }
  static void TearDownTestSuite() { board_.reset(); }
  static fs::path Board() { return board_->path(); }

  // The terminal's frame once it shows the first page of the Main menu of
  // the first level (the empty level line, level 0), called in UTF-8.
  static std::optional<FrameBuffer> Screenshot(const Terminal& terminal, std::string& why) {
    test::TempDir frames;
    // Only Linux's abstract socket: a socket in /tmp/.X11-unix would leave
    // that folder behind on a machine that had none.
    Child xvfb({kXvfb, "-displayfd", "1", "-screen", "0", "1024x768x24", "-fbdir", frames.path().string(), "-nolisten",
                "tcp", "-nolisten", "unix", "-wr", "-nocursor", "-noreset"});
    const std::string number = xvfb.FirstLine();
    if (number.empty()) {
      why = "Xvfb did not start";
      return std::nullopt;
    }
    const std::string display = ":" + number.substr(0, number.find('\n'));
    Child server({TALOVEX_PREVIEW_BINARY, "--serve", "0"}, board_->path());
    std::smatch match;
    const std::string serving = server.FirstLine();
    if (!std::regex_search(serving, match, std::regex("127\\.0\\.0\\.1:([0-9]+)"))) {
      why = "the server said " + serving;
      return std::nullopt;
    }
    const fs::path shown = frames / "shown";
    std::vector<std::string> args = terminal.command(display, frames.path());
    args.insert(args.end(), {kPython, TALOVEX_SOURCE_DIR "/tests/support/telnet_caller.py", "--raw", match[1],
                             shown.string(), "u", "1\r", "1\r"});
    Child caller(args);
    for (auto waited = 0ms; !fs::exists(shown) && waited < 30s; waited += 100ms) std::this_thread::sleep_for(100ms);
    if (!fs::exists(shown)) {
      why = std::string(terminal.name) + " showed no call";
      return std::nullopt;
    }
    // The terminal draws what came; the frame is taken once it stays the same.
    std::optional<FrameBuffer> frame;
    for (int tries = 0; tries < 50; ++tries) {
      std::this_thread::sleep_for(200ms);
      std::optional<FrameBuffer> next = ReadFrameBuffer(frames / "Xvfb_screen0");
      if (frame && next && next->pixels == frame->pixels) {
        // TALOVEX_KEEP_FRAMES=DIR keeps each terminal's frame there, as XWD.
        if (const char* keep = std::getenv("TALOVEX_KEEP_FRAMES"))
          fs::copy_file(frames / "Xvfb_screen0", fs::path(keep) / (std::string(terminal.name) + ".xwd"),
                        fs::copy_options::overwrite_existing);
        return next;
      }
      frame = std::move(next);
    }
    why = "the frame never settled";
    return std::nullopt;
  }

  static std::unique_ptr<test::TempDir> board_;
};
std::unique_ptr<test::TempDir> TerminalCall::board_;

Comparison Compare(const FrameBuffer& frame, const test::Pixels& picture, std::string& why) {
  // The terminal is what is not the root's white, from the top left.
  int width = 0;
  int height = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (frame.At(x, y) != kRootColour) width = std::max(width, x + 1), height = std::max(height, y + 1);
  const int cell_width = width / kColumns;
  const int cell_height = height / kRows;
  Comparison comparison;
  if (cell_width < 4 || cell_height < 8) {
    why = "no terminal of 80x25 on the screen: " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
    return comparison;
  }
  for (int row = 0; row < kRows; ++row) {
    if (row + 1 == kPromptRow) continue;
    for (int col = 0; col < kColumns; ++col) {
      const CellShades pictured =
          ShadesIn([&](int x, int y) { return picture.At(col * kPictureCellWidth + x, row * kPictureCellHeight + y); },
                   kPictureCellWidth, kPictureCellHeight);
      // A glyph's smoothed edge may reach a pixel into the next cell: the
      // cell is read without its first and last column.
      const CellShades shown =
          ShadesIn([&](int x, int y) { return frame.At(col * cell_width + 1 + x, row * cell_height + y); },
                   cell_width - 2, cell_height);
      if (!shown.known) {
        ++comparison.unknown;
        continue;
      }
      ++comparison.cells;
      // A cell of one colour in the picture is blank or a full block, which
      // a terminal's font may draw short of the cell's height: its colour is
      // the commonest.
      const bool plain = pictured.other == Shade::None;
      if (plain ? pictured.commonest == shown.commonest : pictured == shown) {
        ++comparison.right;
      } else if (comparison.first_wrong.empty()) {
        const auto named = [](Shade shade) {
          return shade == Shade::Bright ? "bright" : shade == Shade::Dark ? "dark" : "none";
        };
        comparison.first_wrong = "row " + std::to_string(row + 1) + ", column " + std::to_string(col + 1) +
                                 ": the picture's colours " + named(pictured.commonest) + " and " +
                                 named(pictured.other) + ", the terminal's " + named(shown.commonest) + " and " +
                                 named(shown.other);
      }
    }
  }
  return comparison;
}

// The first page of the Main menu of level 0 in the terminal against the
// preview's picture of it: every cell with the bright colours the picture
// has, and no other.
void ExpectShownAsPictured(const Terminal& terminal, const fs::path& board,
                           std::optional<FrameBuffer> (*screenshot)(const Terminal&, std::string&)) {
  test::TempDir pictures;
  const test::ProcessResult drawn = test::RunBinary(
      {TALOVEX_PREVIEW_BINARY, "--png", pictures.path().string(), (board / "bbs" / "DISPLAY" / "MAINALL.ANS").string()},
      {});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  const test::Pixels picture = test::DecodePng(test::ReadFile(pictures / "MAINALL-1.png"));
  ASSERT_EQ(picture.width, kColumns * kPictureCellWidth);
  std::string why;
  const std::optional<FrameBuffer> frame = screenshot(terminal, why);
  ASSERT_TRUE(frame) << why;
  const Comparison comparison = Compare(*frame, picture, why);
  ASSERT_GT(comparison.cells, 0) << why;
  EXPECT_EQ(comparison.right, comparison.cells) << comparison.first_wrong;
  EXPECT_LT(comparison.unknown, comparison.cells / 20) << "cells left out";
  if (std::getenv("TALOVEX_KEEP_FRAMES"))
    std::printf("%s: %d of %d cells right, %d left out\n", terminal.name, comparison.right, comparison.cells,
                comparison.unknown);
}

TEST_F(TerminalCall, XtermShowsTheBrightColoursOfThePicture) {
  if (!fs::exists(kXvfb)) TALOVEX_MISSING_TOOL() << "Xvfb is not installed (apt-get install xvfb)";
  if (!fs::exists("/usr/bin/xterm")) TALOVEX_MISSING_TOOL() << "xterm is not installed (apt-get install xterm)";
  ExpectShownAsPictured({.name = "xterm", .command = Xterm}, Board(), Screenshot);
}

// kitty draws bold in the colour it is given, by design: only the bright
// numbers show bright in it.
TEST_F(TerminalCall, KittyShowsTheBrightColoursOfThePicture) {
  if (!fs::exists(kXvfb)) TALOVEX_MISSING_TOOL() << "Xvfb is not installed (apt-get install xvfb)";
  if (!fs::exists("/usr/bin/kitty")) TALOVEX_MISSING_TOOL() << "kitty is not installed (apt-get install kitty)";
  ExpectShownAsPictured({.name = "kitty", .command = Kitty}, Board(), Screenshot);
}

}  // namespace
}  // namespace talovex
