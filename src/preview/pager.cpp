#include "preview/pager.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "base/printable.hpp"
#include "base/shown_path.hpp"
#include "dos/read_only_file.hpp"
#include "emu/colour.hpp"
#include "emu/keyboard.hpp"
#include "host/key_decoder.hpp"
#include "host/signals.hpp"
#include "host/terminal_host.hpp"
#include "os/files.hpp"
#include "os/process.hpp"
#include "os/terminal.hpp"
#include "pages/display_names.hpp"
#include "pages/display_pages.hpp"
#include "pages/messages.hpp"
#include "pages/page_files.hpp"

namespace talovex {
namespace {

constexpr std::uint8_t kStatusAttribute = Attribute(kBlack, kLightGrey);
// What a terminal's Backspace key sends.
constexpr std::uint8_t kDelete = 127;

std::string StatusText(const DisplayFileInfo& file, std::size_t page, std::size_t file_number, std::size_t file_count) {
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) of a
  // literal put before a temporary string.
  std::string text = " ";
  text.append(Printable(file.path.filename().string())).append("  page ").append(std::to_string(page + 1));
  text.append("/").append(std::to_string(file.pages));
  if (file_count > 1) text += "  file " + std::to_string(file_number + 1) + "/" + std::to_string(file_count);
  text += "   Space next  Bksp back  n/p file  q quit";
  text.resize(kColumns, ' ');
  return text;
}

}  // namespace

PagerCommand CommandForKey(std::uint8_t code, std::optional<std::uint8_t> scan) {
  if (code == 0 && scan) {
    switch (*scan) {
      case scan::kPageDown:
      case scan::kRight:
      case scan::kDown: return PagerCommand::Next;
      case scan::kPageUp:
      case scan::kLeft:
      case scan::kUp: return PagerCommand::Back;
      default: return PagerCommand::None;
    }
  }
  switch (code) {
    case ' ':
    case '\r':
    case 'f': return PagerCommand::Next;
    case '\b':
    case kDelete:
    case 'b': return PagerCommand::Back;
    case 'n':
    case '\t': return PagerCommand::NextFile;
    case 'p': return PagerCommand::PreviousFile;
    case 's': return PagerCommand::ToggleStatus;
    case 'q':
    case 'Q':
    case kEscapeKey:
    case kCtrlC: return PagerCommand::Quit;
    default: return PagerCommand::None;
  }
}

PagerPosition::PagerPosition(std::vector<std::size_t> page_counts) : page_counts_(std::move(page_counts)) {}

bool PagerPosition::Apply(PagerCommand command) {
  if (page_counts_.empty()) return false;
  switch (command) {
    case PagerCommand::Next:
      if (page_ + 1 < page_counts_[file_]) {
        ++page_;
        return true;
      }
      [[fallthrough]];
    case PagerCommand::NextFile:
      if (file_ + 1 == page_counts_.size()) return false;
      ++file_;
      page_ = 0;
      return true;
    case PagerCommand::Back:
      if (page_ > 0) {
        --page_;
      } else if (file_ > 0) {
        --file_;
        page_ = page_counts_[file_] - 1;
      }
      return true;
    case PagerCommand::PreviousFile:
      if (file_ > 0) --file_;
      page_ = 0;
      return true;
    case PagerCommand::Quit: return false;
    case PagerCommand::None:
    case PagerCommand::ToggleStatus: return true;
  }
  return true;
}

// The page a pager stands on, painted from its file. Going on reads on;
// going back reads the file again from its start.
class PageCursor {
 public:
  // False when the file cannot be read up to that page (reported).
  bool MoveTo(const DisplayFileInfo& file, std::size_t page) {
    if (&file != file_ || !reader_ || reader_->page() > page) {
      file_ = &file;
      reader_ = std::make_unique<PageReader>();
      if (!reader_->Open(file.path)) return Unreadable(errno);
      if (!reader_->Next()) return Unreadable(reader_->error());
    }
    while (reader_->page() < page)
      if (!reader_->Next()) return Unreadable(reader_->error());
    return true;
  }
  const Screen& screen() const { return reader_->screen(); }

 private:
  bool Unreadable(int error) {
    Complain("cannot read " + ShownPath(file_->path) + ": " + OpenFailure(file_->path, error != 0 ? error : EIO));
    reader_.reset();
    return false;
  }
  const DisplayFileInfo* file_ = nullptr;
  std::unique_ptr<PageReader> reader_;
};

Screen PagerScreen(const Screen& page_screen, const DisplayFileInfo& file, std::size_t page, std::size_t file_number,
                   std::size_t file_count, bool status) {
  Screen screen = page_screen;
  if (status) {
    const std::string text = StatusText(file, page, file_number, file_count);
    for (int col = 0; col < kColumns; ++col)
      screen.At(col, kRows - 1) = {static_cast<std::uint8_t>(text[static_cast<std::size_t>(col)]), kStatusAttribute};
  }
  // Every cell is the page's: none of the viewer's terminal shows through.
  screen.drawn.set();
  screen.shape = kHiddenCursor;
  return screen;
}

namespace {

// A page to show, painted; nothing when it cannot be (reported).
using PageAt = std::function<const Screen*(std::size_t file, std::size_t page)>;

// Pages through the files until the viewer quits; false when a page could
// not be painted.
bool Page(const std::vector<DisplayFileInfo>& files, const PageAt& page_at, int keys_fd) {
  EndOnSignals(128 + SIGINT);
  std::vector<std::size_t> counts;
  for (const DisplayFileInfo& file : files) counts.push_back(file.pages);
  PagerPosition position(std::move(counts));
  bool status = true;
  TerminalDisplay display(os::kStandardOutput, os::kStandardError);
  TerminalKeys keys(keys_fd);
  if (!display.UseWholeScreen(keys)) return true;
  for (;;) {
    const DisplayFileInfo& file = files[position.file()];
    const Screen* const shown = page_at(position.file(), position.page());
    if (shown == nullptr) return false;
    display.Present(PagerScreen(*shown, file, position.page(), position.file(), files.size(), status));
    const std::optional<std::uint8_t> code = keys.Wait();
    if (!code) return true;
    const std::optional<std::uint8_t> scan = *code == 0 ? keys.Wait() : std::nullopt;
    const PagerCommand command = CommandForKey(*code, scan);
    if (command == PagerCommand::ToggleStatus) status = !status;
    if (!position.Apply(command)) return true;
  }
}

// The keys' terminal: standard input, or the controlling terminal when that
// is not one (its descriptor then in `own_fd`); -1 when there is none.
int KeysTerminal(int& own_fd) {
  own_fd = -1;
  if (os::IsTerminal(os::kStandardInput)) return os::kStandardInput;
  own_fd = os::OpenControllingTerminal();
  return own_fd;
}

}  // namespace

std::vector<DisplayFileInfo> InMenuOrder(std::vector<DisplayFileInfo> files) {
  const auto key = [](const DisplayFileInfo& file) {
    const std::string name = file.path.filename().string();
    return std::make_pair(MenuOrderOf(RoleOfDisplayFile(name)), name);
  };
  std::ranges::stable_sort(files, [&](const DisplayFileInfo& a, const DisplayFileInfo& b) { return key(a) < key(b); });
  return files;
}

void ShowInTerminal(const std::vector<DisplayFileInfo>& given, OutputRun& run) {
  if (given.empty()) return;
  const std::vector<DisplayFileInfo> files = InMenuOrder(given);
  int own_fd = -1;
  const int keys_fd = KeysTerminal(own_fd);
  if (keys_fd < 0) {
    // Nobody to press keys: the pages as text, as for a pipe.
    PrintPages(files, os::kStandardOutput, run);
    return;
  }
  PageCursor cursor;
  const bool shown = Page(
      files,
      [&](std::size_t file, std::size_t page) { return cursor.MoveTo(files[file], page) ? &cursor.screen() : nullptr; },
      keys_fd);
  if (!shown) ++run.failures;
  if (own_fd >= 0) os::Close(own_fd);
}

void ShowInTerminal(const std::vector<PaintedFile>& files, OutputRun& run) {
  if (files.empty()) return;
  int own_fd = -1;
  const int keys_fd = KeysTerminal(own_fd);
  if (keys_fd < 0) {
    PrintPaintedPages(files, os::kStandardOutput);
    return;
  }
  std::vector<DisplayFileInfo> infos;
  for (const PaintedFile& file : files) infos.push_back(file.info);
  const bool shown = Page(
      infos, [&](std::size_t file, std::size_t page) { return &files[file].screens[page]; }, keys_fd);
  if (!shown) ++run.failures;
  if (own_fd >= 0) os::Close(own_fd);
}

}  // namespace talovex
