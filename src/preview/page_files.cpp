/*
 * Reads display files page by page and turns them into PNG pictures, UTF-8 copies or coloured
 * text. SurveyDisplayFiles comes first: it counts the pages of each file, and the outputs then
 * work from its list. Pictures and text read a file again through ForEachPage, which hands over
 * one painted screen at a time, while the UTF-8 copies are made from the raw bytes. A file that
 * fails on the way is reported, counted in run.failures and followed by the next one.
 */
#include "preview/page_files.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/printable.hpp"
#include "dos/read_only_file.hpp"
#include "emu/colour.hpp"
#include "emu/cp437.hpp"
#include "host/terminal_renderer.hpp"
#include "preview/display_pages.hpp"
#include "preview/ordered_work.hpp"
#include "preview/output_files.hpp"
#include "preview/page_picture.hpp"
#include "preview/progress.hpp"
#include "preview/utf8_copy.hpp"

namespace talovex {
namespace {

constexpr std::size_t kCopyPiece = 64 * 1024;

// The reset comes first because the blink code is only ever switched on here: without it a
// blinking cell would leave the cells after it blinking too.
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
  // No attribute byte equals -1, so the first cell kept always writes its colours. After that a
  // sequence goes out only on a change: ten cells in one colour cost one sequence.
  int attr = -1;
  for (int col = 0; col < end; ++col) {
    const Cell& cell = screen.At(col, row);
    if (cell.attr != attr) AppendSgr(out, cell.attr);
    attr = cell.attr;
    AppendUtf8(out, Cp437ToUnicode(cell.ch));
  }
  // Back to the plain colours before the line ends, so that a coloured background does not run on
  // into the next line or the shell's prompt.
  out += "\x1b[0m\n";
}

void ReportUnreadable(const std::filesystem::path& path, int error) {
  Complain("cannot read " + path.string() + ": " + std::strerror(error));
}

// Copies a file through the UTF-8 copier in pieces; false when it cannot be read.
bool CopyInUtf8(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int fd = OpenReadOnly(from);
  if (fd < 0) return false;
  OutputFile out;
  out.Open(to);
  Utf8Copier copier;
  std::string piece(kCopyPiece, '\0');
  std::string copy;
  for (;;) {
    const ssize_t got = ::read(fd, piece.data(), piece.size());
    // A signal that interrupts the read is no failure; the same piece is asked for again.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // close() may change errno, so the error of read() is held over it. Zero bytes is the end of
      // the file and leads on to Commit().
      const int error = errno;
      ::close(fd);
      if (got < 0) {
        errno = error;
        return false;
      }
      break;
    }
    copy.clear();
    copier.Copy(std::string_view(piece.data(), static_cast<std::size_t>(got)), copy);
    out.Write(copy);
  }
  out.Commit();
  return true;
}

}  // namespace

// Only the counts are kept, not the screens. A file that breaks off half way is left out
// altogether, even though some of its pages could be read.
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

// False means that the file failed, but on_page may already have had its first pages by then.
// Pages are numbered from 0, and the screen is the reader's own: whoever needs it after the call
// has to copy it.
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

// Page 0 of MENU1.ANS becomes MENU1-1.png.
std::string PagePictureName(const std::filesystem::path& file, std::size_t page) {
  return file.stem().string() + "-" + std::to_string(page + 1) + ".png";
}

void WritePagePictures(const std::vector<DisplayFileInfo>& files, const std::filesystem::path& dir, OutputRun& run) {
  MakeOutputDirectory(dir);
  // Declared before `work` and so destroyed after it: the writing steps hold a reference to it.
  Progress progress(PageTotal(files));
  OrderedWork work(run.jobs);
  for (const DisplayFileInfo& file : files) {
    const bool whole = ForEachPage(file, [&](std::size_t page, const Screen& screen) {
      auto png = std::make_shared<std::string>();
      // The drawing step takes a copy of the screen, as the reader paints its next page into its
      // own. The shared string carries the picture from the drawing step to the writing step and
      // lives as long as either of them.
      work.Add([png, screen] { *png = ScreenPng(screen); },
               [png, &progress, path = dir / PagePictureName(file.path, page)] {
                 WriteWholeFile(path, *png);
                 progress.PagesDone(1);
               });
    });
    if (!whole) ++run.failures;
  }
  work.Finish();
}

std::string Utf8CopyName(const std::filesystem::path& file) { return file.stem().string() + ".utf8ans"; }

void WriteUtf8Copies(const std::vector<DisplayFileInfo>& files, const std::filesystem::path& dir, OutputRun& run) {
  MakeOutputDirectory(dir);
  Progress progress(PageTotal(files));
  for (const DisplayFileInfo& file : files) {
    if (!CopyInUtf8(file.path, dir / Utf8CopyName(file.path))) {
      ReportUnreadable(file.path, errno);
      ++run.failures;
    }
    // The pages of a file that failed are passed over here as well, so the count still reaches the
    // total.
    progress.PagesDone(file.pages);
  }
}

std::string PageAsText(const Screen& screen) {
  std::string out;
  for (int row = 0; row < kRows; ++row) AppendRowText(out, screen, row);
  return out;
}

namespace {

void PrintPage(const DisplayFileInfo& file, std::size_t page, const Screen& screen, int fd) {
  const std::string text = "==> " + Printable(file.path.string()) + " page " + std::to_string(page + 1) + " of " +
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

// These screens are in memory already, so nothing is read here and there are no failures to count.
void PrintPaintedPages(const std::vector<PaintedFile>& files, int fd) {
  for (const PaintedFile& file : files)
    for (std::size_t page = 0; page < file.screens.size(); ++page) PrintPage(file.info, page, file.screens[page], fd);
}

}  // namespace talovex
