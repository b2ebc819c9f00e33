#include "pages/display_pages.hpp"

#include <cerrno>
#include <cstddef>
#include <optional>

#include "dos/dos_text.hpp"
#include "dos/read_only_file.hpp"
#include "os/files.hpp"
#include "pages/names.hpp"

namespace talovex {
namespace {

constexpr std::string_view kCrLf = "\r\n";
// Read from the disk in large pieces, split in small ones: a piece holds
// few pages, so few painted screens wait at once, however short the pages.
constexpr std::size_t kReadSize = 64 * 1024;
constexpr std::size_t kSplitSize = 1024;

class PageCollector : public PageSink {
 public:
  void PageText(std::string_view bytes) override { current_.append(bytes); }
  void PageEnd() override {
    pages.push_back(std::move(current_));
    current_.clear();
  }
  std::vector<std::string> pages;

 private:
  std::string current_;
};

}  // namespace

// Cuts the code out of the bytes that have come so far. A code is cut with
// the CR LF behind it, so one that ends the bytes waits for the next two.
// What cannot be part of a code any more is handed on.
template <class Text, class Code>
void PageSplitter::CodeCutter::Cut(std::string_view bytes, bool at_end, Text text, Code code) {
  pending_.append(bytes);
  const std::string_view all = pending_;
  std::size_t start = 0;
  std::size_t keep = std::string_view::npos;
  for (;;) {
    const std::size_t at = all.find(code_, start);
    if (at == std::string_view::npos) break;
    const std::size_t after = at + code_.size();
    const std::string_view behind = all.substr(after, kCrLf.size());
    if (!at_end && behind.size() < kCrLf.size() && kCrLf.starts_with(behind)) {
      keep = at;
      break;
    }
    if (at > start) text(all.substr(start, at - start));
    code();
    start = after + (behind == kCrLf ? kCrLf.size() : 0);
  }
  if (keep == std::string_view::npos) {
    keep = all.size();
    // The last bytes may be the start of a code.
    if (!at_end) keep = std::max(start, all.size() >= code_.size() ? all.size() - (code_.size() - 1) : 0);
  }
  if (keep > start) text(all.substr(start, keep - start));
  pending_.erase(0, keep);
}

void PageSplitter::FeedShown(std::string_view bytes, bool at_end, PageSink& sink) {
  more_.Cut(
      bytes, at_end, [&](std::string_view text) { sink.PageText(text); }, [&] { sink.PageEnd(); });
}

void PageSplitter::Feed(std::string_view bytes, PageSink& sink) {
  more_on_.Cut(
      bytes, false, [&](std::string_view text) { FeedShown(text, false, sink); }, [] {});
}

void PageSplitter::Finish(PageSink& sink) {
  more_on_.Cut(
      {}, true, [&](std::string_view text) { FeedShown(text, false, sink); }, [] {});
  FeedShown({}, true, sink);
  sink.PageEnd();
}

std::vector<std::string> SplitPages(std::string_view bytes) {
  PageSplitter splitter;
  PageCollector pages;
  splitter.Feed(bytes, pages);
  splitter.Finish(pages);
  return std::move(pages.pages);
}

std::vector<Screen> PaintPages(const std::vector<std::string>& pages) {
  std::vector<Screen> screens;
  screens.reserve(pages.size());
  Screen screen;
  AnsiDriver driver;
  SilentSink sink;
  for (const std::string& page : pages) {
    driver.Feed(screen, page, sink);
    screens.push_back(screen);
  }
  return screens;
}

bool IsProgramScreenFile(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  for (std::string_view screen : kProgramScreenFiles)
    if (SameNameIgnoringCase(name, screen)) return true;
  return false;
}

// Paints the pages as their bytes come, on one screen that carries over;
// the screens of the pages that ended wait here to be taken.
class PageReader::Painter : public PageSink {
 public:
  explicit Painter(bool painted) : painted_(painted) {}
  void PageText(std::string_view bytes) override {
    if (painted_) driver_.Feed(screen_, bytes, sink_);
  }
  void PageEnd() override {
    ++ended_;
    if (painted_) done_.push_back(screen_);
  }
  void Paint(std::string_view bytes) { PageText(bytes); }
  bool Waiting() const { return ended_ > 0; }
  // The next ended page's screen into `screen`; false when none waits.
  bool Take(Screen& screen) {
    if (ended_ == 0) return false;
    --ended_;
    if (painted_) {
      screen = done_.front();
      done_.pop_front();
    }
    return true;
  }

 private:
  bool painted_;
  std::size_t ended_ = 0;
  Screen screen_;
  AnsiDriver driver_;
  SilentSink sink_;
  std::deque<Screen> done_;
};

PageReader::PageReader() = default;

PageReader::~PageReader() {
  if (fd_ >= 0) os::Close(fd_);
}

bool PageReader::Open(const std::filesystem::path& path, bool painted) {
  path_ = path;
  program_screen_ = IsProgramScreenFile(path);
  const int fd = OpenReadOnly(path);
  if (fd < 0) return false;
  const std::optional<std::uint64_t> size = os::SizeOfOpen(fd);
  if (!size) {
    const int error = errno;
    os::Close(fd);
    errno = error;
    return false;
  }
  fd_ = fd;
  size_ = static_cast<std::uintmax_t>(*size);
  painter_ = std::make_unique<Painter>(painted);
  return true;
}

bool PageReader::Next() {
  if (!painter_ || error_ != 0) return false;
  while (!painter_->Take(screen_)) {
    if (at_end_) return false;
    if (!(program_screen_ ? ReadScreenFile() : ReadMore())) return false;
  }
  ++page_;
  return true;
}

// Feeds the splitter until a page ends or the file does. The buffer is
// filled again only once every byte of it was fed.
bool PageReader::ReadMore() {
  if (pos_ == len_) {
    buffer_.resize(kReadSize);
    std::ptrdiff_t got;
    do {
      got = os::ReadSome(fd_, buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      error_ = errno;
      return false;
    }
    pos_ = 0;
    len_ = static_cast<std::size_t>(got);
    if (got == 0) {
      at_end_ = true;
      splitter_.Finish(*painter_);
      return true;
    }
  }
  while (pos_ < len_) {
    const std::string_view piece = std::string_view(buffer_).substr(pos_, std::min(kSplitSize, len_ - pos_));
    splitter_.Feed(piece, *painter_);
    pos_ += piece.size();
    if (painter_->Waiting()) break;
  }
  return true;
}

// A program screen file reaches the screen as the program shows it: its lines
// run together, up to a Ctrl-Z, in pieces however long a line is.
bool PageReader::ReadScreenFile() {
  at_end_ = true;
  DosTextFile text;
  if (!text.Open(path_)) {
    error_ = errno;
    return false;
  }
  for (std::string_view piece = text.ReadShown(); !piece.empty(); piece = text.ReadShown()) painter_->Paint(piece);
  painter_->PageEnd();
  return true;
}

PageCount CountPages(const std::filesystem::path& path) {
  PageReader reader;
  if (!reader.Open(path, false)) return {.error = errno};
  PageCount count;
  while (reader.Next()) ++count.pages;
  count.error = reader.error();
  return count;
}

}  // namespace talovex
