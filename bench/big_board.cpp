#include "big_board.hpp"

#include <array>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dos/dos_path.hpp"
#include "menus/kind_profile.hpp"
#include "menus/menu_line.hpp"
#include "menus/records.hpp"

namespace talovex::bench {
namespace {

namespace fs = std::filesystem;

// SplitMix64: the same numbers from a seed on every machine and library,
// which the standard distributions do not promise.
class Numbers {
 public:
  explicit Numbers(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

// Levels 25, 50, ...: with 50 of them the top eleven are 1000 or more, so
// the questionnaire's ALL menu gathers them as it does on a real board.
constexpr int kLevelStep = 25;

constexpr std::array<std::string_view, 24> kWords = {
    "Message", "File",  "Door",    "Area",    "Games",   "Upload",  "Download", "Chat",
    "Weather", "News",  "Trivia",  "Library", "Scores",  "Graphic", "Utility",  "Network",
    "Echo",    "Local", "Archive", "Help",    "Reading", "Search",  "Private",  "Public",
};
constexpr std::string_view kScreenFiles[] = {"MENU1.ANS", "MENU2.ANS", "MENU3.ANS",
                                             "MENU4.ANS", "MENUS.ANS", "TALOVEX.ANS"};

void Write(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

class BoardWriter {
 public:
  BoardWriter(const BigBoardSize& size) : size_(size), numbers_(size.seed) {}

  std::string Config() const {
    std::string text = "bbs\\\r\nThe Big Board BBS\r\n";
    for (int i = 1; i <= size_.levels; ++i) {
      text += std::to_string(i * kLevelStep);
      text += "\r\n";
    }
    return text;
  }

  // One menu source: its header line and an entry a line, in the form the
  // kind reads.
  std::string Source(std::string_view file, LineLayout layout) {
    std::string text(file);
    text += ": the big board's menu\r\n";
    for (int i = 0; i < size_.source_lines; ++i) {
      const std::string description = Description(i);
      switch (layout) {
        case LineLayout::Whole: text += description; break;
        case LineLayout::Question: text += description + "," + std::to_string(Level()); break;
        case LineLayout::Door:
          text += std::to_string(i % 9 + 1) + "," + description + ",DOOR" + std::to_string(i) + ".BAT," +
                  std::to_string(Level());
          break;
        case LineLayout::Keyed:
          text += std::string(1, static_cast<char>('A' + i % 26)) + "," + description + "," + std::to_string(Level());
          break;
      }
      text += "\r\n";
    }
    return text;
  }

  std::string Records(const RecordLayout& layout, int count, std::string_view kind) {
    std::string records;
    for (int i = 0; i < count; ++i) {
      MenuItem item;
      item.Description = std::string(kind);
      item.Description += " ";
      item.Description += std::to_string(i + 1);
      item.Description += " ";
      item.Description += Description(i);
      item.RequiredLevel = static_cast<std::int16_t>(Level());
      if (layout.mark_offset) item.AreaMark = static_cast<std::int16_t>(numbers_.Below(3) - 1);
      records += EncodeRecord(layout, item);
    }
    return records;
  }

 private:
  // Two or three words, and now and then the sysop, whom the menus highlight.
  std::string Description(int i) {
    std::string text;
    const int words = 2 + numbers_.Below(2);
    for (int w = 0; w < words; ++w) {
      if (w > 0) text += ' ';
      text += kWords[static_cast<std::size_t>(numbers_.Below(static_cast<int>(kWords.size())))];
    }
    if (i % 17 == 5) text += " Sysop";
    return text;
  }

  // Spread over every configured level, so a low level sees few entries and
  // the top one nearly all.
  int Level() { return numbers_.Below(size_.levels * kLevelStep + 1); }

  BigBoardSize size_;
  Numbers numbers_;
};

}  // namespace

fs::path DemoScreens() { return fs::path(TALOVEX_SOURCE_DIR) / "demo"; }

void WriteBigBoard(const fs::path& dir, const BigBoardSize& size, const fs::path& screens) {
  BoardWriter board(size);
  Write(dir / "TALOVEX.CFG", board.Config());
  for (const std::string_view name : kScreenFiles) {
    fs::create_directories(dir);
    fs::copy_file(screens / name, dir / name, fs::copy_options::overwrite_existing);
  }
  // The menu sources in the kinds' order, so the numbers are drawn as they
  // always were; the record files after them.
  for (const MenuKind kind : kAllMenuKinds) {
    const KindProfile& profile = ProfileOf(kind);
    if (profile.Records != nullptr) continue;
    const fs::path source = FromDosPath(profile.SourcePath);
    Write(dir / "bbs" / source, board.Source(source.filename().string(), profile.Layout));
  }
  Write(dir / "bbs" / "MWORK" / "MCONF.DAT", board.Records(kConferenceRecord, size.conferences, "Conference"));
  Write(dir / "bbs" / "MWORK" / "FAREA.DAT", board.Records(kFileAreaRecord, size.file_areas, "Files"));
  fs::create_directories(dir / "bbs" / "DISPLAY");
}

}  // namespace talovex::bench
