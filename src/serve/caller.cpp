#include "serve/caller.hpp"

#include <algorithm>
#include <cerrno>

#include "base/printable.hpp"
#include "dos/read_only_file.hpp"
#include "emu/colour.hpp"
#include "emu/dos_chars.hpp"
#include "emu/screen.hpp"
#include "menus/menu_kind.hpp"
#include "menus/menu_line.hpp"
#include "menus/style_layout.hpp"
#include "os/files.hpp"
#include "pages/display_pages.hpp"

namespace talovex {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;
constexpr std::size_t kTypedLimit = 6;  // digits of a choice
constexpr char kEnter = '\r';
constexpr char kLineFeed = '\n';
constexpr char kBackspace = '\b';
constexpr char kDelete = 0x7F;

// The caller's menus are drawn in the colours of the first style's pages.
const StyleLayout& Look() {
  static const StyleLayout layout = LookupStyleLayout(MenuKind::Main, 1);
  return layout;
}

std::string Colours(std::uint8_t fg, std::uint8_t bg) {
  std::string out(kSequenceStart);
  out += IntensityParameter(fg);
  out += ';';
  out += ForegroundParameter(fg);
  out += ';';
  out += BackgroundParameter(bg);
  out += 'm';
  return out;
}

std::string At(int row, int column) {
  return std::string(kSequenceStart) + std::to_string(row) + ";" + std::to_string(column) + "H";
}

constexpr std::string_view kClear = "\x1b[0m\x1b[2J";
constexpr int kListTop = 5;
constexpr int kListRows = 15;
constexpr int kCommandRow = 22;
constexpr int kPromptRow = 24;

// "[12] Level 100", in the page's colours.
std::string Entry(std::string_view key, std::string_view text) {
  const StyleLayout& look = Look();
  return Colours(look.TextFg, look.TextBg) + "[" + Colours(look.KeyFg, look.KeyBg) + std::string(key) +
         Colours(look.TextFg, look.TextBg) + "] " + std::string(text);
}

std::string TitleBar(std::string_view title, std::string_view bbs) {
  const StyleLayout& look = Look();
  const std::size_t room = kColumns - 2;
  std::string bar = std::string(title.substr(0, room)) + " : ";
  const std::string shown = Printable(bbs);
  std::string name(std::string_view(shown).substr(0, room - std::min(room, bar.size())));
  std::string out = At(2, 1) + Colours(look.TitleFg, look.TitleBg) + std::string(kColumns, ' ') + At(2, 3) + bar +
                    Colours(look.NameFg, look.TitleBg) + name;
  return out + Colours(kLightGrey, kBlack);
}

// Entries in as many columns as they need, 15 to a column; those that do not
// fit are still chosen by their number.
std::string List(const std::vector<std::string>& texts) {
  std::string out;
  const std::size_t columns = std::clamp<std::size_t>((texts.size() + kListRows - 1) / kListRows, 1, 4);
  const int width = kColumns / static_cast<int>(columns);
  for (std::size_t i = 0; i < texts.size() && i < columns * kListRows; ++i) {
    const int row = kListTop + static_cast<int>(i % kListRows);
    const int column = 3 + width * static_cast<int>(i / kListRows);
    const std::string key = std::to_string(i + 1);
    std::string text =
        texts[i].substr(0, static_cast<std::size_t>(std::max(0, width - 5 - static_cast<int>(key.size()))));
    out += At(row, column) + Entry(key, text);
  }
  if (texts.size() > columns * kListRows)
    out += At(kListTop + kListRows, 3) + Colours(kLightGrey, kBlack) + "and " +
           std::to_string(texts.size() - columns * kListRows) + " more: type the number";
  return out;
}

class OnePage : public PageSink {
 public:
  explicit OnePage(std::size_t index) : index_(index) {}
  void PageText(std::string_view bytes) override {
    if (seen_ == index_) page_.append(bytes.substr(0, kPageLimit - std::min(kPageLimit, page_.size())));
  }
  void PageEnd() override { ++seen_; }
  bool Done() const { return seen_ > index_ + 1; }
  std::optional<FilePage> Result() const {
    if (seen_ <= index_) return std::nullopt;
    return FilePage{page_, seen_ == index_ + 1};
  }

 private:
  std::size_t index_;
  std::size_t seen_ = 0;
  std::string page_;
};

}  // namespace

std::optional<FilePage> ReadFilePage(const std::filesystem::path& file, std::size_t index) {
  const int fd = OpenReadOnly(file);
  if (fd < 0) return std::nullopt;
  PageSplitter splitter;
  OnePage sink(index);
  std::string buffer(kReadSize, '\0');
  for (;;) {
    const std::ptrdiff_t got = os::ReadSome(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      os::Close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    splitter.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), sink);
    // One page past the one wanted says it is not the last.
    if (sink.Done()) break;
  }
  os::Close(fd);
  if (!sink.Done()) splitter.Finish(sink);
  return sink.Result();
}

CallerView::CallerView(const CallerBoard& board, bool utf8) : board_(board), utf8_(utf8) {
  for (std::size_t i = 0; i < board.levels.size(); ++i) order_.push_back(i);
  // Lines that read as the same number keep the board's order.
  std::ranges::stable_sort(order_, [&board](std::size_t a, std::size_t b) {
    return ParseLevelNumber(board.levels[a].name) < ParseLevelNumber(board.levels[b].name);
  });
}

void CallerView::Start(std::string& out) {
  page_end_ = 0;
  ShowLevels(out);
}

void CallerView::Send(std::string_view bytes, std::string& out) {
  if (utf8_) {
    std::string named;
    bright_.Copy(bytes, named);
    copier_.Copy(named, out);
  } else {
    out.append(bytes);
  }
}

void CallerView::Prompt(std::string_view text, std::string& out) {
  const StyleLayout& look = Look();
  Send(At(kPromptRow, 1) + Colours(kLightGrey, kBlack) + "\x1b[K" + Colours(look.KeyFg, kBlack) + std::string(text) +
           Colours(kLightGrey, kBlack),
       out);
}

void CallerView::ShowLevels(std::string& out) {
  screen_ = Screen::Levels;
  typed_.clear();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < order_.size(); ++i) names.push_back("Level " + Printable(Level(i).name));
  std::string text(kClear);
  text += TitleBar("CALL IN", board_.bbs_name);
  text += At(4, 3) + Colours(kLightGrey, kBlack) +
          (names.empty() ? "There are no display files to call." : "Call as a caller of which security level?");
  text += List(names);
  text +=
      At(kCommandRow, 3) + Entry("U", utf8_ ? "CP437 characters" : "UTF-8 characters") + "   " + Entry("G", "Goodbye");
  Send(text, out);
  Prompt("Your choice: ", out);
}

void CallerView::ShowMenus(std::string& out) {
  screen_ = Screen::Menus;
  typed_.clear();
  const CallerLevel& level = Level(level_);
  const std::string level_name = Printable(level.name);
  std::vector<std::string> names;
  for (const CallerMenu& menu : level.menus)
    names.push_back(Printable(menu.name) + " (" + Printable(menu.file.filename().string()) + ")");
  std::string text(kClear);
  text += TitleBar("LEVEL " + level_name, board_.bbs_name);
  text += At(4, 3) + Colours(kLightGrey, kBlack) + "The menus a caller of level " + level_name + " sees:";
  text += List(names);
  text += At(kCommandRow, 3) + Entry("Q", "Back to the levels") + "   " + Entry("G", "Goodbye");
  Send(text, out);
  Prompt("Your choice: ", out);
}

void CallerView::ShowPage(std::string& out) {
  screen_ = Screen::Page;
  const CallerMenu& menu = Level(level_).menus[menu_];
  const std::optional<FilePage> page = ReadFilePage(menu.file, page_);
  if (!page) {
    Send(std::string(kClear) + At(4, 3) + "The file " + Printable(menu.file.filename().string()) + " cannot be read.",
         out);
    last_page_ = true;
    Prompt("Press Enter to go back: ", out);
    return;
  }
  last_page_ = page->last;
  Send(page->bytes, out);
  page_end_ = out.size();
  // The page leaves the cursor where the BBS writes its prompt.
  PagePrompt(out);
}

void CallerView::PagePrompt(std::string& out) {
  const StyleLayout& look = Look();
  Send(Colours(look.KeyFg, kBlack) +
           (last_page_ ? "End of the menu: Enter or q goes back" : "More: Enter or Space goes on, q back") +
           Colours(kLightGrey, kBlack),
       out);
}

void CallerView::StopPage(char key, std::string& out) {
  page_end_ = 0;
  const char lower = AsciiLower(key);
  if (lower == 'q' || key == kEnter || key == kLineFeed || key == ' ') {
    Key(key, out);
    return;
  }
  // The page was cut anywhere: the prompt starts a line of its own.
  Send(std::string(kResetSequence) + "\r\n", out);
  PagePrompt(out);
}

void CallerView::Keys(std::string_view keys, std::string& out) {
  page_end_ = 0;
  for (const char key : keys) {
    if (hung_up_) return;
    Key(key, out);
  }
}

void CallerView::Key(char key, std::string& out) {
  const char lower = AsciiLower(key);
  if (screen_ == Screen::Page) {
    if (lower == 'q' || ((key == kEnter || key == kLineFeed || key == ' ') && last_page_)) {
      ShowMenus(out);
    } else if (key == kEnter || key == kLineFeed || key == ' ') {
      ++page_;
      ShowPage(out);
    }
    return;
  }
  if (lower == 'g') {
    Send("\r\n\r\nGoodbye.\r\n", out);
    hung_up_ = true;
  } else if (lower == 'u' && screen_ == Screen::Levels) {
    utf8_ = !utf8_;
    ShowLevels(out);
  } else if (lower == 'q' && screen_ == Screen::Menus) {
    ShowLevels(out);
  } else {
    NumberKey(key, out);
  }
}

void CallerView::NumberKey(char key, std::string& out) {
  if (key >= '0' && key <= '9' && typed_.size() < kTypedLimit) {
    typed_.push_back(key);
    Send(std::string(1, key), out);
  } else if ((key == kBackspace || key == kDelete) && !typed_.empty()) {
    typed_.pop_back();
    Send("\b \b", out);
  } else if ((key == kEnter || key == kLineFeed) && !typed_.empty()) {
    const std::size_t number = std::stoul(typed_);
    typed_.clear();
    Choose(number, out);
  }
}

void CallerView::Choose(std::size_t number, std::string& out) {
  const std::size_t count = screen_ == Screen::Levels ? order_.size() : Level(level_).menus.size();
  if (number < 1 || number > count) {
    Prompt("No such choice. Your choice: ", out);
    return;
  }
  if (screen_ == Screen::Levels) {
    level_ = number - 1;
    ShowMenus(out);
  } else {
    menu_ = number - 1;
    page_ = 0;
    ShowPage(out);
  }
}

}  // namespace talovex
