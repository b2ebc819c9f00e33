#include "pages/page_files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/printable.hpp"
#include "base/shown_path.hpp"
#include "dos/read_only_file.hpp"
#include "emu/colour.hpp"
#include "emu/cp437.hpp"
#include "host/terminal_renderer.hpp"
#include "os/files.hpp"
#include "os/folder_listing.hpp"
#include "pages/display_pages.hpp"
#include "pages/messages.hpp"
#include "pages/names.hpp"

namespace talovex {
namespace {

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

void ReportUnreadable(const std::filesystem::path& path, int error) {
  Complain("cannot read " + ShownPath(path) + ": " + OpenFailure(path, error));
}

std::vector<DisplayFileInfo> SurveyDisplayFiles(const std::vector<std::filesystem::path>& paths, int& failures) {
  std::vector<DisplayFileInfo> files;
  for (const std::filesystem::path& path : paths) {
    PageReader reader;
    if (!reader.Open(path, false)) {
      ReportUnreadable(path, errno);
      ++failures;
      continue;
    }
    DisplayFileInfo file{.path = path, .pages = 0, .size = reader.size()};
    while (reader.Next()) ++file.pages;
    if (reader.error() != 0) {
      ReportUnreadable(path, reader.error());
      ++failures;
      continue;
    }
    files.push_back(std::move(file));
  }
  return files;
}

std::size_t PageTotal(const std::vector<DisplayFileInfo>& files) {
  std::size_t pages = 0;
  for (const DisplayFileInfo& file : files) pages += file.pages;
  return pages;
}

bool ForEachPage(const DisplayFileInfo& file, const std::function<void(std::size_t page, const Screen&)>& on_page) {
  PageReader reader;
  if (!reader.Open(file.path)) {
    ReportUnreadable(file.path, errno);
    return false;
  }
  // The pages the first reading counted: every output agrees with it, even
  // if the file grew since.
  while (reader.page_count() < file.pages && reader.Next()) on_page(reader.page(), reader.screen());
  if (reader.error() == 0) return true;
  ReportUnreadable(file.path, reader.error());
  return false;
}

std::string PageAsText(const Screen& screen) {
  std::string out;
  for (int row = 0; row < kRows; ++row) AppendRowText(out, screen, row);
  return out;
}

namespace {

void PrintPage(const DisplayFileInfo& file, std::size_t page, const Screen& screen, int fd) {
  const std::string text = "==> " + Printable(ShownPath(file.path)) + " page " + std::to_string(page + 1) + " of " +
                           std::to_string(file.pages) + " <==\n" + PageAsText(screen);
  WriteAll(fd, text, "standard output");
}

}  // namespace

void PrintPages(const std::vector<DisplayFileInfo>& files, int fd, OutputRun& run) {
  for (const DisplayFileInfo& file : files) {
    const bool whole =
        ForEachPage(file, [&](std::size_t page, const Screen& screen) { PrintPage(file, page, screen, fd); });
    if (!whole) ++run.failures;
  }
}

void PrintPaintedPages(const std::vector<PaintedFile>& files, int fd) {
  for (const PaintedFile& file : files)
    for (std::size_t page = 0; page < file.screens.size(); ++page) PrintPage(file.info, page, file.screens[page], fd);
}

namespace {

// A link is followed, as for a file named on the command line; a name that
// is gone by now (or a dangling link) is no file, and one that cannot be
// looked at is kept, so that the reading names it.
bool MayBeDisplayFile(const std::filesystem::path& path) {
  const os::FileKind kind = os::KindOf(path, os::Links::kFollowed);
  if (kind == os::FileKind::kNone) return errno != ENOENT;
  return kind == os::FileKind::kRegular;
}

std::vector<std::filesystem::path> AnsFilesIn(const std::filesystem::path& dir, int& error) {
  const os::FolderListing listing = os::ListFolder(dir);
  error = listing.error;
  std::vector<std::filesystem::path> files;
  for (const std::string& name : listing.names) {
    if (!EndsWithIgnoringCase(name, ".ANS")) continue;
    std::filesystem::path path = dir / name;
    if (MayBeDisplayFile(path)) files.push_back(std::move(path));
  }
  std::ranges::sort(files);
  return files;
}

void ReportOperand(const std::filesystem::path& operand, int error) {
  Complain(ShownPath(operand) + ": " + std::strerror(error));
}

}  // namespace

std::vector<std::filesystem::path> CollectDisplayFiles(const std::vector<std::filesystem::path>& operands,
                                                       int& failures) {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& operand : operands) {
    std::error_code error;
    const auto status = std::filesystem::status(operand, error);
    if (error) {
      ReportOperand(operand, error.value());
      ++failures;
      continue;
    }
    if (!std::filesystem::is_directory(status)) {
      files.push_back(operand);
      continue;
    }
    int listing_error = 0;
    std::vector<std::filesystem::path> found = AnsFilesIn(operand, listing_error);
    if (listing_error != 0) {
      ReportOperand(operand, listing_error);
      ++failures;
    }
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

}  // namespace talovex
