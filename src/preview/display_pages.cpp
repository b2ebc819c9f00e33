/*
 * Turns a display file into pages and the screens they leave behind. LoadPageFile keeps the raw
 * bytes and chooses by file name: a program screen file becomes one page joined from its lines,
 * any other file goes through SplitPages. Both ways end in PaintPages.
 */
#include "preview/display_pages.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>

#include "dos/dos_text.hpp"
#include "emu/ansi_driver.hpp"
#include "preview/names.hpp"

namespace talovex {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// The code and the line end that closes it, when the line end is there.
std::size_t CodeLength(std::string_view bytes, std::size_t at, std::string_view code) {
  std::size_t length = code.size();
  // A code may end the file: substr then starts at the very end and gives an empty view, which is
  // no CR LF.
  if (bytes.substr(at + length, kCrLf.size()) == kCrLf) length += kCrLf.size();
  return length;
}

// The driver's beeps and cursor reports have no one to go to here.
class NoSink : public DriverSink {
 public:
  void Reply(std::string_view) override {}
  void Bell() override {}
};

// The bytes cut at every `code`, each cut dropping the code and its line end.
std::vector<std::string> CutAtCode(std::string_view bytes, std::string_view code) {
  std::vector<std::string> pieces;
  for (;;) {
    const std::size_t at = bytes.find(code);
    if (at == std::string_view::npos) break;
    pieces.emplace_back(bytes.substr(0, at));
    bytes.remove_prefix(at + CodeLength(bytes, at, code));
  }
  // What is left is added even when empty, so n codes give n + 1 pieces and a file ending in a
  // code ends with an empty page.
  pieces.emplace_back(bytes);
  return pieces;
}

}  // namespace

std::vector<std::string> SplitPages(std::string_view bytes) {
  std::string shown;
  for (const std::string& piece : CutAtCode(bytes, kMoreOnCode)) shown += piece;
  return CutAtCode(shown, kMoreCode);
}

bool IsProgramScreenFile(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  for (std::string_view screen : kProgramScreenFiles)
    if (SameNameIgnoringCase(name, screen)) return true;
  return false;
}

bool LoadPageFile(const std::filesystem::path& path, PageFile& file) {
  file.path = path;
  file.pages.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    // The stream only tells that a read failed, so errno is set here for the caller.
    errno = EIO;
    return false;
  }
  if (IsProgramScreenFile(path)) {
    DosTextFile text;
    if (!text.Open(path)) return false;
    std::string shown;
    while (!text.AtEnd()) shown += text.ReadLine();
    file.pages.push_back(std::move(shown));
  } else {
    file.pages = SplitPages(file.bytes);
  }
  file.screens = PaintPages(file.pages);
  return true;
}

std::vector<Screen> PaintPages(const std::vector<std::string>& pages) {
  std::vector<Screen> screens;
  screens.reserve(pages.size());
  // Screen and driver live outside the loop, so the cursor, the colours and even an unfinished
  // escape sequence carry over to the next page.
  Screen screen;
  AnsiDriver driver;
  NoSink sink;
  for (const std::string& page : pages) {
    driver.Feed(screen, page, sink);
    screens.push_back(screen);
  }
  return screens;
}

}  // namespace talovex
