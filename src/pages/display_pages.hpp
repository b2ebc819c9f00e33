// A display file as the BBS shows it to a caller: its pages, split where the
// BBS stops at its more-prompt, each painted on the emulated PC screen. The
// file is read in pieces and a page is painted when it is reached, so a file
// of any size is read in the same small memory.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "emu/ansi_driver.hpp"
#include "emu/screen.hpp"

namespace talovex {

inline constexpr std::string_view kMoreOnCode = "@MOREON@";
inline constexpr std::string_view kMoreCode = "@MORE@";

// What a splitter hands on: the bytes of the page being read, and its end.
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void PageText(std::string_view bytes) = 0;
  virtual void PageEnd() = 0;
};

// Every "@MOREON@" is dropped (the BBS acts on it wherever it stands and
// shows the caller nothing of it) and every "@MORE@" ends a page, each code
// with the CR LF that closes its line; any other @-code is page text and
// stays visible. A file without codes is one page. The bytes may come in
// pieces of any size: the pages are the same as for the whole file at once.
class PageSplitter {
 public:
  void Feed(std::string_view bytes, PageSink& sink);
  // The end of the file, which ends the last page.
  void Finish(PageSink& sink);

 private:
  // One code cut out of a stream; the bytes that may still begin one wait.
  class CodeCutter {
   public:
    explicit CodeCutter(std::string_view code) : code_(code) {}
    template <class Text, class Code>
    void Cut(std::string_view bytes, bool at_end, Text text, Code code);

   private:
    std::string_view code_;
    std::string pending_;
  };
  void FeedShown(std::string_view bytes, bool at_end, PageSink& sink);

  CodeCutter more_on_{kMoreOnCode};
  CodeCutter more_{kMoreCode};
};

// The bytes of each page of a whole file.
std::vector<std::string> SplitPages(std::string_view bytes);

// Every page painted in order on one screen that carries over from page to
// page, as a caller's screen does; the screen after each page.
std::vector<Screen> PaintPages(const std::vector<std::string>& pages);

// The program's own screen files (the title, style and template screens),
// which it shows without their line ends, up to a Ctrl-Z.
bool IsProgramScreenFile(const std::filesystem::path& path);

// A file read page by page. A program screen file is read as the program
// reads it, without line ends and up to a Ctrl-Z, and is one page.
class PageReader {
 public:
  PageReader();
  ~PageReader();
  PageReader(const PageReader&) = delete;
  PageReader& operator=(const PageReader&) = delete;

  // False, with errno set, when the file cannot be opened. Without
  // `painted` the pages are only counted.
  bool Open(const std::filesystem::path& path, bool painted = true);
  // On to the next page; false at the end, or when a read fails (error()).
  bool Next();
  // The screen after the current page.
  const Screen& screen() const { return screen_; }
  // The number of the current page, from 0.
  std::size_t page() const { return page_ - 1; }
  // The pages read so far.
  std::size_t page_count() const { return page_; }
  int error() const { return error_; }
  // The file's size on disk.
  std::uintmax_t size() const { return size_; }

 private:
  class Painter;
  bool ReadMore();
  bool ReadScreenFile();

  std::filesystem::path path_;
  int fd_ = -1;
  bool program_screen_ = false;
  bool at_end_ = false;
  int error_ = 0;
  std::uintmax_t size_ = 0;
  std::size_t page_ = 0;
  Screen screen_;
  std::unique_ptr<Painter> painter_;
  PageSplitter splitter_;
  // What was read and not yet fed: buffer_[pos_, len_).
  std::string buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

// The pages of a file counted, or the error number of the open or the read
// that failed.
struct PageCount {
  std::size_t pages = 0;
  int error = 0;  // 0 when the whole file was read
};
PageCount CountPages(const std::filesystem::path& path);

}  // namespace talovex
