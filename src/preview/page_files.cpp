#include "preview/page_files.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "emu/colour.hpp"
#include "emu/cp437.hpp"
#include "host/terminal_renderer.hpp"
#include "preview/output_files.hpp"
#include "preview/page_picture.hpp"
#include "preview/utf8_copy.hpp"

namespace talovex {
namespace {

std::string Stem(const PageFile& file) { return file.path.stem().string(); }

void AppendSgr(std::string& out, std::uint8_t attr) {
  out += kSequenceStart;
  out += std::to_string(kSgrReset) + ";";
  if (attr & kBlinkBit) out += std::to_string(kSgrBlink) + ";";
  out += std::to_string(ForegroundSgr(ForegroundOf(attr)));
  out += ";";
  out += std::to_string(BackgroundSgr(BackgroundOf(attr)));
  out += "m";
}

void AppendRowText(std::string& out, const Screen& screen, int row) {
  // Blanks at the row's end in the plain colours are left to the terminal.
  int end = kColumns;
  while (end > 0) {
    const Cell& cell = screen.At(end - 1, row);
    if ((cell.ch != ' ' && cell.ch != 0) || cell.attr != kDefaultAttribute) break;
    --end;
  }
  int attr = -1;
  for (int col = 0; col < end; ++col) {
    const Cell& cell = screen.At(col, row);
    if (cell.attr != attr) AppendSgr(out, cell.attr);
    attr = cell.attr;
    AppendUtf8(out, Cp437ToUnicode(cell.ch));
  }
  out += "\x1b[0m\n";
}

}  // namespace

std::vector<PageFile> LoadPageFiles(const std::vector<std::filesystem::path>& paths, int& failures) {
  std::vector<PageFile> files;
  for (const std::filesystem::path& path : paths) {
    PageFile file;
    if (LoadPageFile(path, file)) {
      files.push_back(std::move(file));
      continue;
    }
    const std::string line = "talovex-preview: cannot read " + path.string() + ": " + std::strerror(errno) + "\n";
    WriteAll(STDERR_FILENO, line, "standard error");
    ++failures;
  }
  return files;
}

std::string PagePictureName(const PageFile& file, std::size_t page) {
  return Stem(file) + "-" + std::to_string(page + 1) + ".png";
}

void WritePagePictures(const std::vector<PageFile>& files, const std::filesystem::path& dir) {
  MakeOutputDirectory(dir);
  for (const PageFile& file : files)
    for (std::size_t page = 0; page < file.screens.size(); ++page)
      WriteWholeFile(dir / PagePictureName(file, page), ScreenPng(file.screens[page]));
}

void WriteUtf8Copies(const std::vector<PageFile>& files, const std::filesystem::path& dir) {
  MakeOutputDirectory(dir);
  for (const PageFile& file : files) WriteWholeFile(dir / (Stem(file) + ".utf8ans"), Utf8Copy(file.bytes));
}

std::string PagesAsText(const std::vector<PageFile>& files) {
  std::string out;
  for (const PageFile& file : files) {
    for (std::size_t page = 0; page < file.screens.size(); ++page) {
      out += "==> " + file.path.string() + " page " + std::to_string(page + 1) + " of " +
             std::to_string(file.screens.size()) + " <==\n";
      for (int row = 0; row < kRows; ++row) AppendRowText(out, file.screens[page], row);
    }
  }
  return out;
}

void PrintPages(const std::vector<PageFile>& files, int fd) { WriteAll(fd, PagesAsText(files), "standard output"); }

}  // namespace talovex
