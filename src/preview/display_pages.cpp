#include "preview/display_pages.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/ansi_driver.hpp"
#include "platform/dos_text.hpp"
#include "preview/names.hpp"

namespace talovex {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// The code and the line end that closes it, when the line end is there.
std::size_t CodeLength(std::string_view bytes, std::size_t at, std::string_view code) {
  std::size_t length = code.size();
  if (bytes.substr(at + length, kCrLf.size()) == kCrLf) length += kCrLf.size();
  return length;
}

// The driver's beeps and cursor reports have no one to go to here.
class NoSink : public DriverSink {
 public:
  void Reply(std::string_view) override {}
  void Bell() override {}
};

}  // namespace

std::vector<std::string_view> SplitPages(std::string_view bytes) {
  if (bytes.starts_with(kMoreOnCode)) bytes.remove_prefix(CodeLength(bytes, 0, kMoreOnCode));
  std::vector<std::string_view> pages;
  for (;;) {
    const std::size_t more = bytes.find(kMoreCode);
    if (more == std::string_view::npos) break;
    pages.push_back(bytes.substr(0, more));
    bytes.remove_prefix(more + CodeLength(bytes, more, kMoreCode));
  }
  pages.push_back(bytes);
  return pages;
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
    for (std::string_view page : SplitPages(file.bytes)) file.pages.emplace_back(page);
  }
  file.screens = PaintPages(file.pages);
  return true;
}

std::vector<Screen> PaintPages(const std::vector<std::string>& pages) {
  std::vector<Screen> screens;
  screens.reserve(pages.size());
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
