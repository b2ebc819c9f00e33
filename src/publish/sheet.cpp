#include "publish/sheet.hpp"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <utility>

#include "base/output_files.hpp"
#include "base/printable.hpp"
#include "base/shown_path.hpp"
#include "base/stop.hpp"
#include "emu/colour.hpp"
#include "emu/glyphs.hpp"
#include "picture/page_picture.hpp"
#include "publish/gallery_entries.hpp"
#include "publish/ordered_work.hpp"
#include "publish/progress.hpp"

namespace talovex {
namespace {

// The picture: rows of cells drawn band by band, three pages a band.
class Sheet {
 public:
  static constexpr int kAcross = 3;
  static constexpr int kWidth = kAcross * kColumns + kAcross + 1;
  static constexpr int kBandRows = 1 + kRows + 1;  // the caption, the page, the frame
  static constexpr Cell kFrame{static_cast<std::uint8_t>(glyph::kFullBlock), Attribute(kDarkGrey, kBlack)};
  static constexpr std::uint8_t kCaption = Attribute(kBlack, kLightGrey);

  // The frame's top row, and the first band's start.
  Sheet() : cells_(static_cast<std::size_t>(kWidth), kFrame) {}

  // True when the band is full.
  bool Page(const Screen& screen, const std::string& caption) {
    if (slot_ == 0) cells_.resize(cells_.size() + static_cast<std::size_t>(kBandRows) * kWidth, kFrame);
    const int top = static_cast<int>(cells_.size() / kWidth) - kBandRows;
    const int col = 1 + slot_ * (kColumns + 1);
    Text(col, top, kColumns, " " + caption, kCaption);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) At(col + c, top + 1 + r) = screen.At(c, r);
    return ++slot_ == kAcross;
  }

  // The cells drawn since the last band was taken.
  std::vector<Cell> TakeBand() {
    slot_ = 0;
    return std::exchange(cells_, {});
  }

  static std::size_t MostPages(std::uintmax_t pixel_rows) {
    return static_cast<std::size_t>((pixel_rows / kCellHeight - 1) / kBandRows * kAcross);
  }
  static std::uintmax_t Rows(std::size_t pages) {
    return 1 + static_cast<std::uintmax_t>((pages + kAcross - 1) / kAcross) * kBandRows;
  }

 private:
  Cell& At(int col, int row) { return cells_[static_cast<std::size_t>(row) * kWidth + static_cast<std::size_t>(col)]; }

  void Text(int col, int row, int width, std::string text, std::uint8_t attr) {
    text.resize(static_cast<std::size_t>(width), ' ');
    for (int i = 0; i < width; ++i)
      At(col + i, row) = {static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]), attr};
  }

  std::vector<Cell> cells_;
  int slot_ = 0;
};

// libpng, and the readers built on it, refuse a picture higher than this
// unless told otherwise; one sheet is one picture, so a board too large for
// it is refused before anything is written (the gallery has no such bound).
constexpr std::uintmax_t kReadablePixelRows = 1'000'000;

void RefuseTooTall(const std::filesystem::path& png_file, std::size_t pages) {
  const std::uintmax_t height = Sheet::Rows(pages) * kCellHeight;
  if (height <= kReadablePixelRows) return;
  IoErrorStop("write", ShownPath(png_file), EFBIG,
              "the sheet of " + std::to_string(pages) + " pages would be " + std::to_string(height) +
                  " pixels high, more than the 1000000 that PNG readers take; give fewer files (at most " +
                  std::to_string(Sheet::MostPages(kReadablePixelRows)) + " pages), or use --html or --png");
}

}  // namespace

void WriteGallerySheet(const std::vector<DisplayFileInfo>& files, const std::filesystem::path& png_file,
                       const GalleryOptions& options, OutputRun& run) {
  const std::vector<Entry> entries = MakeEntries(files);
  RefuseTooTall(png_file, PageTotal(files));
  OutputFile out;
  out.Open(png_file);
  PngStream stream;
  out.Write(stream.Start(Sheet::kWidth, static_cast<int>(Sheet::Rows(PageTotal(files)))));
  Progress progress(PageTotal(files));
  OrderedWork work(run.jobs);
  Sheet sheet;
  std::size_t pages_in_band = 0;
  const auto draw_band = [&] {
    auto cells = std::make_shared<std::vector<Cell>>(sheet.TakeBand());
    auto band = std::make_shared<PngBand>();
    work.Add([cells, band] { *band = DrawBand(*cells, Sheet::kWidth); },
             [band, &out, &stream, &progress, pages = pages_in_band] {
               out.Write(stream.Band(*band));
               progress.PagesDone(pages);
             });
    pages_in_band = 0;
  };
  for (const Group& group : GroupsByKind(entries)) {
    for (const Entry* entry : group.entries) {
      std::string label = group.heading + "  " + Printable(FileName(*entry));
      if (const std::string level = LevelLabel(*entry, options); !level.empty()) label += "  " + Printable(level);
      std::size_t drawn = 0;
      const auto page_of = [&](std::size_t page, const Screen& screen, std::string_view note) {
        ++pages_in_band;
        ++drawn;
        const std::string caption =
            label + "  page " + std::to_string(page + 1) + "/" + std::to_string(entry->file->pages);
        if (sheet.Page(screen, caption + std::string(note))) draw_band();
      };
      const bool whole =
          ForEachPage(*entry->file, [&](std::size_t page, const Screen& screen) { page_of(page, screen, ""); });
      if (!whole) ++run.failures;
      // The picture's height was set by the first reading: a page that can
      // no longer be read stays in it, blank.
      while (drawn < entry->file->pages) page_of(drawn, Screen{}, "  (unreadable)");
    }
  }
  if (pages_in_band > 0 || PageTotal(files) == 0) draw_band();
  work.Finish();
  out.Write(stream.Finish());
  out.Commit();
}

}  // namespace talovex
