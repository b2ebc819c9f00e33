/*
 * Shows painted display files in two forms: an HTML page with every screen embedded as a PNG, so
 * that it needs no picture files beside it, and a single PNG sheet with the screens side by side.
 * Both take their order and headings from GalleryGroups, which sorts the files by menu kind and
 * level. AppendFile then writes the HTML of one file, while Sheet copies cells onto a growing
 * canvas. The groups point into the caller's list of files, which must stay unchanged while they
 * are in use.
 */
#include "preview/gallery.hpp"

#include <algorithm>
#include <map>
#include <tuple>

#include "emu/colour.hpp"
#include "emu/glyphs.hpp"
#include "menus/kind_profile.hpp"
#include "menus/menu_line.hpp"
#include "preview/display_names.hpp"
#include "preview/output_files.hpp"
#include "preview/page_picture.hpp"

namespace talovex {
namespace {

// Loads before the pages, so that a picture that fails to load is counted;
// on load it counts the pages shown into the status line, which a browser
// test reads back.
constexpr std::string_view kHeadScript = R"(<script>
window.galleryErrors = [];
window.addEventListener('error', function (event) {
  var target = event.target;
  window.galleryErrors.push(target && target.tagName ? target.tagName + ' failed to load' : String(event.message));
}, true);
window.addEventListener('load', function () {
  var pages = document.querySelectorAll('figure.page');
  var shown = 0;
  pages.forEach(function (page) {
    var img = page.querySelector('img');
    if (img && img.complete && img.naturalWidth === 640 && img.naturalHeight === 400) shown++;
  });
  var status = document.getElementById('status');
  status.dataset.pages = String(pages.length);
  status.dataset.shown = String(shown);
  status.dataset.errors = String(window.galleryErrors.length);
  status.textContent = shown + ' of ' + pages.length + ' pages shown' +
      (window.galleryErrors.length ? ', errors: ' + window.galleryErrors.join('; ') : '');
});
</script>
)";

// The pictures are laid out at 640 by 400, the natural size the script checks for; pixelated keeps
// the browser from smoothing them when it scales.
constexpr std::string_view kStyle = R"(<style>
body { background: #202020; color: #d0d0d0; font-family: sans-serif; margin: 1em 2em; }
h1 { font-size: 1.4em; }
h2 { font-size: 1.2em; border-bottom: 1px solid #555; padding-bottom: 0.2em; margin-top: 1.5em; }
h3 { font-size: 1em; margin: 0.8em 0 0.2em; font-family: monospace; }
.facts, #status { font-size: 0.9em; color: #a0a0a0; margin: 0 0 0.4em; }
.files, .pages { display: flex; flex-wrap: wrap; gap: 12px; }
.files { gap: 12px 28px; }
figure.page { margin: 0; }
figure.page img { display: block; width: 640px; height: 400px; image-rendering: pixelated; }
figcaption { font-size: 0.8em; color: #909090; }
</style>
)";

// Quotes are replaced too, because the result also goes into a quoted alt attribute.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(ch);
    }
  }
  return out;
}

// Three bytes make a group of 24 bits, written as four digits of 6 bits each. A short last group
// is filled with zero bits, and digits that hold no input become '='. The single byte 0x41 gives
// the group 0x410000 and so "QQ==".
std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    // The cast to an unsigned byte matters: a char of 0x80 or more could otherwise be
    // sign-extended and overwrite the bytes already in the group.
    for (std::size_t k = 0; k < 3; ++k)
      group = (group << 8) | (k < left ? static_cast<std::uint8_t>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out.push_back(k <= left ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=');
  }
  return out;
}

// 12,345 bytes: easier to read than 12345.
std::string WithThousands(std::uintmax_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits still to come divide by three. For 12345 that is at i = 2 with
    // 3 digits left; i > 0 keeps 123 from becoming ",123".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

std::string Plural(std::size_t count, std::string_view one, std::string_view many) {
  return WithThousands(count) + " " + std::string(count == 1 ? one : many);
}

// Points to a file in the caller's list and does not own it.
struct Entry {
  const PageFile* file;
  DisplayFileRole role;
};

// Levels in their numeric order, the shared file of a kind after them.
auto SortKey(const Entry& entry) {
  // The shared file has no level number of its own, so 0 fills the place; the flag ahead of it in
  // the key already puts it last, as false sorts before true. Level text and file name settle
  // ties, since the sort used is not a stable one.
  const int level = entry.role.shared ? 0 : ParseLevelNumber(entry.role.level_text);
  return std::make_tuple(entry.role.shared, level, entry.role.level_text, entry.file->path.filename().string());
}

// What a shared file stands for depends on how its kind names files, so the label comes from that
// rule. A file of no kind gets an empty label, which both callers leave out together with its
// separator.
std::string LevelLabel(const DisplayFileRole& role) {
  if (!role.kind) return "";
  if (!role.shared) return "level " + role.level_text;
  switch (ProfileOf(*role.kind).NameRule) {
    case DisplayNameRule::PerLevel: return "level 0 (empty level line)";
    case DisplayNameRule::PerLevelBelow1000: return "levels 1000 and up";
    case DisplayNameRule::Single: return "the last level";
  }
  return "";
}

// Pages are counted by the painted screens, not by the page texts, so the figures written here add
// up to PageTotal. The name is escaped wherever it appears; the caption is built from numbers and
// fixed words and needs no escaping.
void AppendFile(std::string& html, const Entry& entry) {
  const PageFile& file = *entry.file;
  const std::string name = file.path.filename().string();
  const std::size_t pages = file.screens.size();
  html += "<article class=\"display-file\" data-pages=\"" + std::to_string(pages) + "\">\n";
  html += "<h3>" + EscapeHtml(name) + "</h3>\n<p class=\"facts\">";
  if (const std::string level = LevelLabel(entry.role); !level.empty()) html += EscapeHtml(level) + " &middot; ";
  html += Plural(pages, "page", "pages") + " &middot; " + Plural(file.bytes.size(), "byte", "bytes") + "</p>\n";
  html += "<div class=\"pages\">\n";
  for (std::size_t page = 0; page < pages; ++page) {
    const std::string caption = "page " + std::to_string(page + 1) + " of " + std::to_string(pages);
    html += "<figure class=\"page\"><img width=\"640\" height=\"400\" alt=\"" + EscapeHtml(name) + " " + caption +
            "\" src=\"data:image/png;base64," + Base64(ScreenPng(file.screens[page])) + "\"><figcaption>" + caption +
            "</figcaption></figure>\n";
  }
  html += "</div>\n</article>\n";
}

struct Group {
  std::string heading;
  std::vector<Entry> entries;
};

// Grouped by kind in the menu chooser's order, files of no kind last; in a
// group by level.
std::vector<Group> GalleryGroups(const std::vector<PageFile>& files) {
  // The key is the kind's enum value and is used below as an index into kAllMenuKinds, so the two
  // must keep the same order. The array's size, one past the last kind, stands for no kind and
  // sorts last in the map. A kind without files gets no group.
  std::map<int, std::vector<Entry>> by_kind;
  for (const PageFile& file : files) {
    const DisplayFileRole role = RoleOfDisplayFile(file.path.filename().string());
    by_kind[role.kind ? static_cast<int>(*role.kind) : static_cast<int>(kAllMenuKinds.size())].push_back({&file, role});
  }
  std::vector<Group> groups;
  for (auto& [kind, entries] : by_kind) {
    std::ranges::sort(entries, [](const Entry& a, const Entry& b) { return SortKey(a) < SortKey(b); });
    const bool menu = kind < static_cast<int>(kAllMenuKinds.size());
    groups.push_back({menu ? KindTitle(kAllMenuKinds[static_cast<std::size_t>(kind)]) : "Other files", entries});
  }
  return groups;
}

std::size_t PageTotal(const std::vector<PageFile>& files) {
  std::size_t pages = 0;
  for (const PageFile& file : files) pages += file.screens.size();
  return pages;
}

// The picture: a canvas of cells drawn in one go by the page renderer.
class Sheet {
 public:
  static constexpr int kAcross = 3;
  // Each page has a frame column at its left, and one more closes the right edge: with 80 columns,
  // 3 * 80 + 3 + 1 = 244 cells.
  static constexpr int kWidth = kAcross * kColumns + kAcross + 1;
  // New rows are filled with this cell, so whatever no page covers, including the unused slots of
  // the last line, shows as frame.
  static constexpr Cell kFrame{static_cast<std::uint8_t>(glyph::kFullBlock), Attribute(kDarkGrey, kBlack)};
  static constexpr std::uint8_t kCaption = Attribute(kBlack, kLightGrey);

  void Page(const Screen& screen, const std::string& caption) {
    // The line is ended when the next page arrives, not after the third one, so a page count that
    // divides by three leaves no empty line at the bottom.
    if (slot_ == kAcross) slot_ = 0;
    // A line of pages takes a caption row, the screen's rows and a frame row below. With 25 screen
    // rows that is 27, so the lines start at rows 1, 28 and so on.
    if (slot_ == 0) line_row_ = NewRows(1 + kRows + 1);
    // With 80 columns the three slots start at columns 1, 82 and 163, each just right of a frame
    // column.
    const int col = 1 + slot_ * (kColumns + 1);
    Text(col, line_row_, kColumns, " " + caption, kCaption);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) At(col + c, line_row_ + 1 + r) = screen.At(c, r);
    ++slot_;
  }

  std::string Png() {
    // Without a page no cell exists yet although rows_ is already 1; asking for no further rows
    // still creates that first one.
    if (cells_.empty()) NewRows(0);  // the frame alone
    return CellsPng(cells_, kWidth);
  }

 private:
  // Adds rows at the bottom and returns the first of them. The width is fixed and cells lie row by
  // row, so those already drawn keep their places. The resize may move the storage, so a reference
  // from At must not be held across it.
  int NewRows(int count) {
    const int first = rows_;
    rows_ += count;
    cells_.resize(static_cast<std::size_t>(rows_) * kWidth, kFrame);
    return first;
  }

  Cell& At(int col, int row) { return cells_[static_cast<std::size_t>(row) * kWidth + static_cast<std::size_t>(col)]; }

  void Text(int col, int row, int width, std::string text, std::uint8_t attr) {
    // Pads or cuts the text to the width, so the caption bar covers its page exactly and never
    // runs into the next slot.
    text.resize(static_cast<std::size_t>(width), ' ');
    for (int i = 0; i < width; ++i)
      At(col + i, row) = {static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]), attr};
  }

  std::vector<Cell> cells_;
  int rows_ = 1;  // the frame's top row
  int slot_ = 0;
  int line_row_ = 0;
};

}  // namespace

std::string GalleryHtml(const std::vector<PageFile>& files, const std::string& title) {
  const std::size_t pages = PageTotal(files);
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                     EscapeHtml(title) + "</title>\n";
  html += kStyle;
  html += kHeadScript;
  html += "</head>\n<body>\n<h1>" + EscapeHtml(title) + "</h1>\n";
  html +=
      "<p>" + Plural(files.size(), "display file", "display files") + ", " + Plural(pages, "page", "pages") + "</p>\n";
  // Holds the number of pages known here, while the script adds what the browser really found and
  // showed; comparing them reveals a page that was lost. The text stays as it is when the script
  // does not run.
  html += "<p id=\"status\" data-expected=\"" + std::to_string(pages) + "\">pages not counted yet</p>\n";
  for (const Group& group : GalleryGroups(files)) {
    html += "<section class=\"kind\">\n<h2>" + EscapeHtml(group.heading) + "</h2>\n<div class=\"files\">\n";
    for (const Entry& entry : group.entries) AppendFile(html, entry);
    html += "</div>\n</section>\n";
  }
  html += "</body>\n</html>\n";
  return html;
}

std::string GallerySheetPng(const std::vector<PageFile>& files) {
  Sheet sheet;
  for (const Group& group : GalleryGroups(files)) {
    for (const Entry& entry : group.entries) {
      const PageFile& file = *entry.file;
      std::string label = group.heading + "  " + file.path.filename().string();
      if (const std::string level = LevelLabel(entry.role); !level.empty()) label += "  " + level;
      for (std::size_t page = 0; page < file.screens.size(); ++page)
        sheet.Page(file.screens[page],
                   label + "  page " + std::to_string(page + 1) + "/" + std::to_string(file.screens.size()));
    }
  }
  return sheet.Png();
}

void WriteGallery(const std::vector<PageFile>& files, const std::filesystem::path& html_file) {
  // The first file's folder names the gallery. The path is made absolute first because a bare file
  // name has no parent folder to take the name from.
  const std::filesystem::path dir =
      files.empty() ? std::filesystem::path() : std::filesystem::absolute(files.front().path).parent_path();
  const std::string where = dir.empty() ? std::string("display files") : dir.filename().string();
  WriteWholeFile(html_file, GalleryHtml(files, "TaloVex menus: " + where));
}

void WriteGallerySheet(const std::vector<PageFile>& files, const std::filesystem::path& png_file) {
  WriteWholeFile(png_file, GallerySheetPng(files));
}

}  // namespace talovex
