#include "publish/page_outputs.hpp"

#include <cerrno>
#include <memory>

#include "base/output_files.hpp"
#include "dos/read_only_file.hpp"
#include "emu/utf8_copy.hpp"
#include "os/files.hpp"
#include "picture/page_picture.hpp"
#include "publish/ordered_work.hpp"
#include "publish/progress.hpp"

namespace talovex {
namespace {

constexpr std::size_t kCopyPiece = 64 * 1024;

// Copies a file in pieces, each through `convert`; false when it cannot be read.
template <typename Convert>
bool CopyInPieces(const std::filesystem::path& from, const std::filesystem::path& to, Convert convert) {
  const int fd = OpenReadOnly(from);
  if (fd < 0) return false;
  OutputFile out;
  out.Open(to);
  std::string piece(kCopyPiece, '\0');
  for (;;) {
    const std::ptrdiff_t got = os::ReadSome(fd, piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      const int error = errno;
      os::Close(fd);
      if (got < 0) {
        errno = error;
        return false;
      }
      break;
    }
    out.Write(convert(std::string_view(piece.data(), static_cast<std::size_t>(got))));
  }
  out.Commit();
  return true;
}

}  // namespace

bool CopyAsItIs(const std::filesystem::path& from, const std::filesystem::path& to) {
  return CopyInPieces(from, to, [](std::string_view piece) { return piece; });
}

bool CopyInUtf8(const std::filesystem::path& from, const std::filesystem::path& to) {
  Utf8Copier copier;
  std::string copy;
  return CopyInPieces(from, to, [&](std::string_view piece) -> std::string_view {
    copy.clear();
    copier.Copy(piece, copy);
    return copy;
  });
}

std::string PagePictureName(const std::filesystem::path& file, std::size_t page) {
  return file.stem().string() + "-" + std::to_string(page + 1) + ".png";
}

void WritePagePictures(const std::vector<DisplayFileInfo>& files, const std::filesystem::path& dir, OutputRun& run) {
  MakeOutputDirectory(dir);
  Progress progress(PageTotal(files));
  OrderedWork work(run.jobs);
  for (const DisplayFileInfo& file : files) {
    const bool whole = ForEachPage(file, [&](std::size_t page, const Screen& screen) {
      auto png = std::make_shared<std::string>();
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
    progress.PagesDone(file.pages);
  }
}

}  // namespace talovex
