#include "publish/gallery.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include "base/output_files.hpp"
#include "base/printable.hpp"
#include "base/shown_path.hpp"
#include "check/page_areas.hpp"
#include "check/template_layout.hpp"
#include "dos/read_only_file.hpp"
#include "emu/colour.hpp"
#include "emu/cp437.hpp"
#include "emu/dos_chars.hpp"
#include "emu/glyphs.hpp"
#include "menus/kind_profile.hpp"
#include "menus/menu_line.hpp"
#include "os/files.hpp"
#include "pages/display_names.hpp"
#include "pages/messages.hpp"
#include "pages/names.hpp"
#include "picture/page_picture.hpp"
#include "publish/gallery_assets.hpp"
#include "publish/layout_picture.hpp"
#include "publish/ordered_work.hpp"
#include "publish/page_outputs.hpp"
#include "publish/progress.hpp"

namespace talovex {
namespace {

// Added to the front page's stem to name the folder that holds the views and pictures.
constexpr std::string_view kFolderSuffix = "_files";

// 12,345 bytes: easier to read than 12345.
std::string WithThousands(std::uintmax_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  // A comma goes in where the digits still to come are a multiple of three: in 12345 that is at i
  // = 2, with three left. The test for i > 0 keeps 123 from becoming ",123".
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

std::string Plural(std::size_t count, std::string_view one, std::string_view many) {
  // Zero takes the plural: "0 pages", "1 page", "1,000 pages".
  return WithThousands(count) + " " + std::string(count == 1 ? one : many);
}

// What a caller sees: the files of one level line in the BBS's order.
struct View {
  // HTML text already; the documents take it in without escaping it again.
  std::string title;
  std::string stem;  // its documents are STEM.html, STEM-2.html, ...
  // Pointers into the vector that MakeViews was given, valid as long as that vector is not
  // resized.
  std::vector<const Entry*> entries;
  std::size_t pages = 0;
  // Rounds up, and gives at least one, so that a view without pages still has a document to link
  // to. If a part held 100 pages, 250 pages would give 349 / 100 = 3 parts.
  std::size_t Parts() const { return std::max<std::size_t>(1, (pages + kPagesPerViewPart - 1) / kPagesPerViewPart); }
  std::string PartName(std::size_t part) const {
    // `part` counts from 0 while the names count from 1, the first going without a number.
    return stem + (part == 0 ? "" : "-" + std::to_string(part + 1)) + ".html";
  }
};

std::vector<View> MakeViews(const std::vector<Entry>& entries) {
  std::vector<View> views;
  for (LevelFiles& level : LevelsOf(entries)) {
    std::string title = level.empty_line ? "What a caller of the empty level line (level 0) sees"
                                         : "What a level-" + HtmlText(level.level_text) + " caller sees";
    views.push_back({std::move(title), "level-" + level.stem, std::move(level.files)});
  }
  // A file may stand in the views of several levels; the set tells only whether it stands in one
  // at all. The files left over make the last view, which is dropped when there are none.
  std::set<const Entry*> shown;
  for (const View& view : views) shown.insert(view.entries.begin(), view.entries.end());
  View other{"Other files", "other", {}};
  for (const Entry& entry : entries)
    if (!shown.contains(&entry)) other.entries.push_back(&entry);
  if (!other.entries.empty()) views.push_back(std::move(other));
  for (View& view : views)
    for (const Entry* entry : view.entries) view.pages += entry->file->pages;
  return views;
}

std::string DocumentStart(std::string_view title) {
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  html += title;
  html += "</title>\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  html += "<style>\n";
  html += kGalleryCss;
  html += "</style>\n<script>\n";
  html += kGalleryJs;
  html += "</script>\n";
  html += "</head>\n<body>\n";
  return html;
}

constexpr std::string_view kDocumentEnd = "</body>\n</html>\n";
// Beside the views: who sees which entry, and the pages' text for the front
// page's find.
constexpr std::string_view kAccessDocument = "access.html";
constexpr std::string_view kFindIndex = "find.js";
// The folder holds a copy of everything it links to, so that it can be
// copied or served anywhere: the display files with their UTF-8 copies, and
// the templates.
constexpr std::string_view kCopiesFolder = "display";
constexpr std::string_view kTemplatesFolder = "templates";

std::string DisplayCopyName(const Entry& entry) {
  return std::string(kCopiesFolder) + "/" + entry.picture_stem + entry.file->path.extension().string();
}
std::string Utf8CopyOf(const Entry& entry) {
  return std::string(kCopiesFolder) + "/" + Utf8CopyName(entry.picture_stem + ".ANS");
}

// The links under a file's heading, to its copies in the folder; `to_folder`
// leads from the document to the folder ("" or "NAME_files/").
std::string FileLinks(const Entry& entry, std::string_view to_folder) {
  std::string links;
  const std::string folder(to_folder);
  if (entry.copied) links += " &middot; <a href=\"" + folder + UrlPath(DisplayCopyName(entry)) + "\">display file</a>";
  if (entry.utf8_copied) links += " &middot; <a href=\"" + folder + UrlPath(Utf8CopyOf(entry)) + "\">UTF-8 copy</a>";
  return links;
}

// Each display file as it is and in UTF-8 into the folder; a file that can
// no longer be read is told and counted, and has no links.
void WriteCopies(std::vector<Entry>& entries, const std::filesystem::path& folder, OutputRun& run) {
  MakeOutputDirectory(folder / kCopiesFolder);
  for (Entry& entry : entries) {
    entry.copied = CopyAsItIs(entry.file->path, folder / DisplayCopyName(entry));
    entry.utf8_copied = entry.copied && CopyInUtf8(entry.file->path, folder / Utf8CopyOf(entry));
    if (!entry.utf8_copied) {
      ReportUnreadable(entry.file->path, errno);
      ++run.failures;
    }
  }
}

// The name of a screen file's picture in its SAUCE record, if it has one;
// none when the file cannot be read, which is told on standard error and
// counted.
std::string SauceTitle(const std::filesystem::path& path, OutputRun& run) {
  constexpr std::size_t kRecord = 128, kTitleAt = 7, kTitleSize = 35;
  const int fd = OpenReadOnly(path);
  std::string record(kRecord, '\0');
  std::ptrdiff_t got = -1;
  if (const std::optional<std::uint64_t> size = fd >= 0 ? os::SizeOfOpen(fd) : std::nullopt) {
    if (*size < kRecord) {
      os::Close(fd);
      return "";
    }
    do {
      got = os::ReadAt(fd, record.data(), kRecord, *size - kRecord);
    } while (got < 0 && errno == EINTR);
  }
  const int error = errno;
  if (fd >= 0) os::Close(fd);
  if (got < 0) {
    ReportUnreadable(path, error);
    ++run.failures;
    return "";
  }
  if (static_cast<std::size_t>(got) != kRecord || !record.starts_with("SAUCE00")) return "";
  std::string title = record.substr(kTitleAt, kTitleSize);
  while (!title.empty() && (title.back() == ' ' || title.back() == '\0')) title.pop_back();
  return title;
}

// Each file's template title, the template read once for all its files.
void SetTemplateTitles(std::vector<Entry>& entries, const GalleryOptions& options, OutputRun& run) {
  // Must run after WritePictures, which finds the entries' styles. The first path of a style gives
  // its title; further ones of that style are not read.
  std::map<LayoutStyle, std::string> titles;
  for (const std::filesystem::path& path : options.templates)
    if (const std::optional<LayoutStyle> style = TemplateStyle(path); style && !titles.contains(*style))
      titles[*style] = SauceTitle(path, run);
  for (Entry& entry : entries)
    if (entry.style && titles.contains(*entry.style)) entry.template_title = titles[*entry.style];
}

// "style 2 on MENU2.ANS (its picture's name)": the template by the name its
// file gives it, when the board's templates are at hand.
std::string DrawnOn(const Entry& entry) {
  // An entry whose style was not recognised says nothing of a template.
  if (!entry.style) return "";
  std::string text = "style " + std::to_string(*entry.style) + " on " + std::string(TemplateName(*entry.style));
  if (!entry.template_title.empty()) text += " (" + entry.template_title + ")";
  return HtmlText(text) + " &middot; ";
}

// Its level, style, pages and size.
std::string FileDetails(const Entry& entry, const GalleryOptions& options) {
  // Each part brings its own separator, so a part that is left out leaves no stray dot behind.
  std::string details;
  if (const std::string level = LevelLabel(entry, options); !level.empty()) details += HtmlText(level) + " &middot; ";
  details += DrawnOn(entry);
  return details + Plural(entry.file->pages, "page", "pages") + " &middot; " +
         Plural(entry.file->size, "byte", "bytes");
}

// The start of the text laid over a picture. A parser drops the line end
// that follows "<pre>" at once, so one is put there for it: otherwise a blank
// first row would go and the text would stand a row higher than the picture.
constexpr std::string_view kTextLayer = "<pre>\n";

// A row of code page 437 glyphs as a line of text, each in its Unicode form.
std::string TextLine(std::string_view glyphs) { return HtmlText(Cp437ToUtf8(glyphs)) + "\n"; }

// The page's 25 rows as text (blanks at a row's end left out: find needs
// none of them).
std::string PageTextRows(const Screen& screen) {
  std::string text;
  for (int row = 0; row < kRows; ++row) {
    // Cells of value 0 count as blanks here. A row with nothing in it still yields its line end,
    // which keeps the text's rows level with the picture's.
    int end = kColumns;
    while (end > 0 && (screen.At(end - 1, row).ch == ' ' || screen.At(end - 1, row).ch == 0)) --end;
    std::string glyphs;
    for (int col = 0; col < end; ++col) glyphs.push_back(static_cast<char>(screen.At(col, row).ch));
    text += TextLine(glyphs);
  }
  return text;
}

// The page's words for the front page's find: each row with text, its runs
// of blanks made one.
std::string PageFindText(const Screen& screen) {
  std::string text;
  for (int row = 0; row < kRows; ++row) {
    std::string glyphs;
    for (int col = 0; col < kColumns; ++col) {
      const std::uint8_t ch = screen.At(col, row).ch;
      const bool blank = ch == ' ' || ch == 0;
      if (blank && (glyphs.empty() || glyphs.back() == ' ')) continue;
      glyphs.push_back(blank ? ' ' : static_cast<char>(ch));
    }
    while (!glyphs.empty() && glyphs.back() == ' ') glyphs.pop_back();
    if (glyphs.empty()) continue;
    if (!text.empty()) text.push_back('\n');
    text += Cp437ToUtf8(glyphs);
  }
  return text;
}

// A page the same as the page before it shows that page's picture, so a file
// of a thousand blank pages has one.
class SharedPictures {
 public:
  // The page whose picture shows this one.
  std::size_t PictureOf(std::size_t page, const Screen& screen) {
    // Pages that look like A, A, B, A give 0, 0, 2, 3: the last A gets a picture of its own, since
    // only neighbours are compared. This needs each page of one file in order from 0, and a new
    // object for the next file.
    if (page == 0 || screen.cells != last_) {
      last_ = screen.cells;
      first_ = page;
    }
    return first_;
  }

 private:
  // A copy of the cells, so the comparison does not depend on the caller keeping the earlier
  // Screen.
  std::array<Cell, kCells> last_{};
  std::size_t first_ = 0;
};

std::string PictureName(const Entry& entry, std::size_t picture) {
  // `picture` counts from 0 and the name from 1. The writing of the pictures and the links to them
  // both take the name from here, which keeps them in step.
  return entry.picture_stem + "-" + std::to_string(picture + 1) + ".png";
}

// An outline over the cells of each mark, in cells of the picture, the
// finding's text as its title.
std::string MarkOutlines(const Entry& entry) {
  std::string html;
  for (const PageMark& mark : entry.marks) {
    const auto cells = [](int count, int of) { return std::to_string(100.0 * count / of) + "%"; };
    html += "<div class=\"mark\" data-cells=\"" + std::to_string(mark.first_row) + "," +
            std::to_string(mark.first_column) + "," + std::to_string(mark.last_row) + "," +
            std::to_string(mark.last_column) + "\" style=\"left:" + cells(mark.first_column - 1, kColumns) +
            ";top:" + cells(mark.first_row - 1, kRows) +
            ";width:" + cells(mark.last_column - mark.first_column + 1, kColumns) +
            ";height:" + cells(mark.last_row - mark.first_row + 1, kRows) + "\" title=\"" + HtmlText(mark.message) +
            "\"></div>";
  }
  return html;
}

// The findings a file's pages are marked with, in words.
std::string MarkList(const Entry& entry) {
  // A file without marks gets no list at all, not an empty one.
  if (entry.marks.empty()) return "";
  std::string html = "<ul class=\"findings\">\n";
  for (const PageMark& mark : entry.marks)
    html += "<li>&#x26A0; rows " + std::to_string(mark.first_row) + "-" + std::to_string(mark.last_row) + ", columns " +
            std::to_string(mark.first_column) + "-" + std::to_string(mark.last_column) +
            " (as a caller sees them): " + HtmlText(mark.message) + "</li>\n";
  return html + "</ul>\n";
}

std::string PageFigure(const Entry& entry, std::size_t page, std::size_t picture, const Screen& screen) {
  const std::string caption = "page " + std::to_string(page + 1) + " of " + std::to_string(entry.file->pages);
  return "<figure class=\"page\" id=\"file-" + std::to_string(entry.number) + "-page-" + std::to_string(page + 1) +
         "\"><div class=\"screen\"><img loading=\"lazy\" decoding=\"async\" width=\"640\" "
         "height=\"400\" alt=\"" +
         HtmlText(FileName(entry)) + " " + caption + "\" src=\"" + UrlPath(PictureName(entry, picture)) + "\">" +
         std::string(kTextLayer) + PageTextRows(screen) + "</pre>" + MarkOutlines(entry) + "</div><figcaption>" +
         caption + "</figcaption></figure>\n";
}

// One view written part by part, each part whole before the next begins.
class ViewWriter {
 public:
  // View and folder are kept as references and must outlive the writer. The calls go StartFile,
  // Page for each page in order, then EndFile for each file, and Finish once at the end.
  ViewWriter(const View& view, const std::filesystem::path& folder, std::string front_page)
      : view_(view), folder_(folder), front_page_(std::move(front_page)) {}

  void StartFile(const Entry& entry, const GalleryOptions& options) {
    // A full part is closed before the heading is written, so a file's heading stands in the same
    // document as its first page. SetAnchors relies on this when it works out the part.
    if (pages_in_part_ == kPagesPerViewPart) EndPart();
    if (html_.empty()) StartPart();
    OpenArticle(entry, options, false);
    // A fresh start, so that this file's pages are not matched with those of the file before.
    pictures_ = SharedPictures();
  }

  void Page(const Entry& entry, std::size_t page, const Screen& screen, const GalleryOptions& options) {
    // The part filled up within a file: its article is closed with the part and opened again in
    // the next document, under the same id and marked as continued.
    if (pages_in_part_ == kPagesPerViewPart) {
      EndPart();
      StartPart();
      OpenArticle(entry, options, true);
    }
    html_ += PageFigure(entry, page, pictures_.PictureOf(page, screen), screen);
    ++pages_in_part_;
  }

  void EndFile() { CloseArticle(); }

  void Finish() {
    // An empty html_ means that no part is open. A view without files gets its one document here.
    if (html_.empty()) StartPart();
    EndPart();
  }

 private:
  void StartPart() {
    html_ = DocumentStart(view_.title);
    html_ += "<nav class=\"bar\"><a href=\"" + front_page_ +
             "\">Contents</a> &middot; zoom <button data-zoom=\"1\">1x</button> <button data-zoom=\"2\">2x</button>" +
             PartLinks() + "</nav>\n";
    // The expected number comes from the surveyed page counts, since this head is written before
    // the pages are drawn.
    html_ +=
        "<h1>" + view_.title + "</h1>\n<p id=\"status\" data-expected=\"" + std::to_string(PagesInPart()) + "\"></p>\n";
    pages_in_part_ = 0;
  }

  void CloseArticle() {
    // Both EndFile and the EndPart after it come through here; the flag has the tags closed once.
    if (article_open_) html_ += "</div>\n</article>\n";
    article_open_ = false;
  }

  std::string PartLinks() const {
    const std::size_t parts = view_.Parts();
    // A view that fits in one document needs no links between parts.
    if (parts == 1) return "";
    std::string links = " &middot; part " + std::to_string(part_ + 1) + " of " + std::to_string(parts);
    if (part_ > 0) links += " <a href=\"" + view_.PartName(part_ - 1) + "\" rel=\"prev\">previous</a>";
    if (part_ + 1 < parts) links += " <a href=\"" + view_.PartName(part_ + 1) + "\" rel=\"next\">next</a>";
    return links;
  }

  std::size_t PagesInPart() const {
    // If a part held 100 pages, the third part of 250 would have min(100, 250 - 200) = 50. The
    // inner min keeps the unsigned subtraction from wrapping round when the parts before already
    // cover the whole view.
    return std::min(kPagesPerViewPart, view_.pages - std::min(view_.pages, part_ * kPagesPerViewPart));
  }

  void OpenArticle(const Entry& entry, const GalleryOptions& options, bool continued) {
    // The id is built from the entry's number in the same form as the fragment in SetAnchors; the
    // two must change together.
    html_ += "<article class=\"display-file\" id=\"file-" + std::to_string(entry.number) + "\" data-file=\"" +
             HtmlText(FileName(entry)) + "\" data-pages=\"" + std::to_string(entry.file->pages) + "\">\n";
    html_ += "<h2>" + HtmlText(MenuName(entry)) + (continued ? " (continued)" : "") + "</h2>\n";
    html_ += "<p class=\"facts\">" + HtmlText(FileName(entry)) + " &middot; " + FileDetails(entry, options) +
             entry.view_links + "</p>\n";
    html_ += MarkList(entry);
    article_open_ = true;
    html_ += "<div class=\"pages\">\n";
  }

  void EndPart() {
    CloseArticle();
    html_ += kDocumentEnd;
    // The part goes out in one piece and html_ is then emptied, the sign for StartFile and Finish
    // that no part is open. pages_in_part_ keeps its old count until StartPart sets it to 0.
    WriteWholeFile(folder_ / view_.PartName(part_), html_);
    html_.clear();
    ++part_;
  }

  const View& view_;
  const std::filesystem::path& folder_;
  std::string front_page_;
  std::string html_;
  std::size_t part_ = 0;
  std::size_t pages_in_part_ = 0;
  bool article_open_ = false;
  SharedPictures pictures_;
};

void WriteView(const View& view, const std::filesystem::path& folder, const std::string& front_page,
               const GalleryOptions& options, OutputRun& run) {
  ViewWriter writer(view, folder, front_page);
  for (const Entry* entry : view.entries) {
    writer.StartFile(*entry, options);
    // The pages are drawn again from the display file instead of being held in memory for all
    // views. When reading breaks off, the pages already given stay in the view.
    const bool whole = ForEachPage(
        *entry->file, [&](std::size_t page, const Screen& screen) { writer.Page(*entry, page, screen, options); });
    writer.EndFile();
    if (!whole) ++run.failures;
  }
  writer.Finish();
}

// Where the front page links each file to: its first page in the first view
// that shows it.
void SetAnchors(std::vector<Entry>& entries, const std::vector<View>& views, const std::string& folder_link) {
  for (const View& view : views) {
    std::size_t offset = 0;
    for (const Entry* entry : view.entries) {
      Entry& target = entries[entry->number - 1];
      if (target.anchor.empty()) {
        target.anchor =
            folder_link + "/" + view.PartName(offset / kPagesPerViewPart) + "#file-" + std::to_string(entry->number);
        target.view_stem = view.stem;
        target.view_offset = offset;
      }
      offset += entry->file->pages;
    }
  }
}

// A template's layout as the front page shows it; its picture is in the folder.
struct TemplateFigure {
  std::filesystem::path path;
  LayoutStyle style = 1;
  std::string picture;
  std::string copy;  // the template's copy in the folder; none when it could not be copied
  int height = 0;    // of the picture, in pixels
  // HTML text already, put into the page as it is.
  std::string text;  // the picture's rows, the legend's among them, as text
};

// The layout pictures, one drawn and written at a time; a template that
// cannot be read is reported and left out.
std::vector<TemplateFigure> WriteTemplatePictures(const std::vector<std::filesystem::path>& templates,
                                                  const std::filesystem::path& folder, OutputRun& run) {
  std::vector<TemplateFigure> figures;
  for (const std::filesystem::path& path : templates) {
    const std::optional<LayoutStyle> style = TemplateStyle(path);
    if (!style) continue;
    TemplateLayout layout;
    if (!LoadTemplateLayout(path, *style, layout)) {
      Complain("cannot read " + ShownPath(path) + ": " + OpenFailure(path, errno));
      ++run.failures;
      continue;
    }
    TemplateFigure figure{.path = path,
                          .style = *style,
                          .picture = TemplateLayoutPictureName(layout),
                          .height = TemplateLayoutRows(layout) * kCellHeight,
                          .text = PageTextRows(layout.areas) + "\n"};
    for (const std::string& line : layout.legend) figure.text += TextLine(line);
    WriteWholeFile(folder / figure.picture, TemplateLayoutPng(layout));
    MakeOutputDirectory(folder / kTemplatesFolder);
    const std::string copy = std::string(kTemplatesFolder) + "/" + path.filename().string();
    if (CopyAsItIs(path, folder / copy)) {
      figure.copy = copy;
    } else {
      ReportUnreadable(path, errno);
      ++run.failures;
    }
    figures.push_back(std::move(figure));
  }
  return figures;
}

std::string TemplatesSection(const std::vector<TemplateFigure>& figures, const std::string& folder_link) {
  std::string html =
      "<section id=\"templates\">\n<h2>Templates</h2>\n<p class=\"facts\">Where the pages of each style write on "
      "its template, drawn over it &middot; zoom <button data-zoom=\"1\">1x</button> <button "
      "data-zoom=\"2\">2x</button></p>\n";
  for (const TemplateFigure& figure : figures) {
    const std::string name = HtmlText(figure.path.filename().string());
    html += "<article class=\"template\" id=\"template-" + std::to_string(figure.style) + "\" data-file=\"" + name +
            "\">\n<h3>" + name + ", style " + std::to_string(figure.style) + "</h3>\n<p class=\"facts\">" +
            (figure.copy.empty() ? std::string("the template file could not be copied")
                                 : "<a class=\"template-file\" href=\"" + folder_link + "/" + UrlPath(figure.copy) +
                                       "\">template file</a>") +
            "</p>\n<div class=\"screen layout\"><img loading=\"lazy\" decoding=\"async\" "
            "width=\"640\" height=\"" +
            std::to_string(figure.height) + "\" alt=\"the layout of " + name + "\" src=\"" + folder_link + "/" +
            UrlPath(figure.picture) + "\">" + std::string(kTextLayer) + figure.text + "</pre></div>\n</article>\n";
  }
  return html + "</section>\n";
}

// What the find box matches beside a file's pages: its name, its menu's
// name and its level, in small letters.
std::string FindWords(const Entry& entry, const GalleryOptions& options) {
  std::string words = FileName(entry) + " " + MenuName(entry) + " " + LevelLabel(entry, options);
  for (char& ch : words) ch = AsciiLower(ch);
  return HtmlText(words);
}

// A file on the front page: its first page large enough to read, which opens
// at full size on a tap or a click, its name to all its pages in the first
// view that shows it, and its facts. The view and the place of its first page
// there let the find link each page it finds.
std::string Card(const Entry& entry, const std::string& folder_link, const GalleryOptions& options) {
  const std::string name = HtmlText(FileName(entry));
  const std::string picture = folder_link + "/" + UrlPath(PictureName(entry, 0));
  return "<article class=\"display-file card" + std::string(entry.marks.empty() ? "" : " marked") + "\" data-file=\"" +
         name + "\" data-entry=\"" + std::to_string(entry.number) + "\" data-pages=\"" +
         std::to_string(entry.file->pages) + "\" data-view=\"" + folder_link + "/" + UrlPath(entry.view_stem) +
         "\" data-offset=\"" + std::to_string(entry.view_offset) + "\" data-find=\"" + FindWords(entry, options) +
         "\">\n<a class=\"preview\" href=\"" + picture +
         "\"><img loading=\"lazy\" decoding=\"async\" width=\"640\" height=\"400\" alt=\"" + name + " page 1\" src=\"" +
         picture + "\"></a>\n<h3><a href=\"" + entry.anchor + "\">" + name + "</a></h3>\n<p class=\"facts\">" +
         FileDetails(entry, options) + entry.front_links + "</p>\n<p class=\"found\"></p>\n</article>\n";
}

// The find box, and the page it opens at full size.
std::string FindBox(const std::string& folder_link) {
  return "<form class=\"find\" role=\"search\"><label for=\"find\">Find</label> <input type=\"search\" "
         "id=\"find\" autocomplete=\"off\" placeholder=\"a word of an entry, a file name or a level\" "
         "data-index=\"" +
         folder_link + "/" + std::string(kFindIndex) + "\" data-folder=\"" + folder_link + "/\" data-part-pages=\"" +
         std::to_string(kPagesPerViewPart) +
         "\"> <output id=\"found-count\" for=\"find\"></output></form>\n"
         "<dialog id=\"full-size\"><form method=\"dialog\"><button>Close</button> <a id=\"full-size-pages\" "
         "href=\"\">all its pages</a> <span id=\"full-size-title\"></span></form><div class=\"full-size\"><img "
         "id=\"full-size-picture\" alt=\"\"></div></dialog>\n";
}

std::string FrontPage(const std::vector<Entry>& entries, const std::vector<View>& views,
                      const std::vector<TemplateFigure>& templates, std::string_view title,
                      const std::string& folder_link, const GalleryOptions& options) {
  std::size_t pages = 0;
  for (const Entry& entry : entries) pages += entry.file->pages;
  const std::vector<Group> groups = GroupsByKind(entries);
  std::string html = DocumentStart(HtmlText(title));
  html += "<h1>" + HtmlText(title) + "</h1>\n<p>" + Plural(entries.size(), "display file", "display files") + ", " +
          Plural(pages, "page", "pages") + "</p>\n<p id=\"status\" data-expected=\"0\"></p>\n" + FindBox(folder_link);
  html +=
      "<nav id=\"contents\">\n<h2>Contents</h2>\n<ul>\n<li><a href=\"#levels\">What a caller of each level "
      "sees</a></li>\n";
  for (std::size_t g = 0; g < groups.size(); ++g)
    html += "<li><a href=\"#kind-" + std::to_string(g + 1) + "\">" + HtmlText(groups[g].heading) + "</a> (" +
            Plural(groups[g].entries.size(), "file", "files") + ")</li>\n";
  if (!templates.empty())
    html += "<li><a href=\"#templates\">Templates</a> (" + Plural(templates.size(), "file", "files") + ")</li>\n";
  html += "</ul>\n</nav>\n<section id=\"levels\">\n<h2>What a caller of each level sees</h2>\n<ul>\n";
  for (const View& view : views)
    html += "<li><a class=\"view\" href=\"" + folder_link + "/" + view.PartName(0) + "\">" + view.title + "</a> (" +
            Plural(view.entries.size(), "file", "files") + ", " + Plural(view.pages, "page", "pages") + ")</li>\n";
  if (options.access)
    html += "<li><a id=\"access\" href=\"" + folder_link + "/" + std::string(kAccessDocument) +
            "\">Who sees which entry</a>: each menu's entries against the levels</li>\n";
  html += "</ul>\n</section>\n";
  for (std::size_t g = 0; g < groups.size(); ++g) {
    html += "<section class=\"kind\" id=\"kind-" + std::to_string(g + 1) + "\">\n<h2>" + HtmlText(groups[g].heading) +
            "</h2>\n<div class=\"cards\">\n";
    for (const Entry* entry : groups[g].entries) html += Card(*entry, folder_link, options);
    html += "</div>\n</section>\n";
  }
  if (!templates.empty()) html += TemplatesSection(templates, folder_link);
  html += kDocumentEnd;
  return html;
}

// The pages' text for the front page's find, in a script beside the views
// (a script is what a browser loads from file:// too): for each file, each
// page's picture and words, written a page at a time.
class FindIndex {
 public:
  explicit FindIndex(const std::filesystem::path& path) {
    out_.Open(path);
    out_.Write("window.galleryIndex = {};\n");
  }
  void StartFile(const Entry& entry) { out_.Write("galleryIndex[" + std::to_string(entry.number) + "] = [\n"); }
  void Page(const std::string& picture, const Screen& screen) {
    out_.Write("[" + JsString(picture) + ", " + JsString(PageFindText(screen)) + "],\n");
  }
  void EndFile() { out_.Write("];\n"); }
  void Commit() { out_.Commit(); }

 private:
  OutputFile out_;
};

void WritePictures(std::vector<Entry>& entries, const std::filesystem::path& folder, OutputRun& run) {
  std::size_t total = 0;
  for (const Entry& entry : entries) total += entry.file->pages;
  Progress progress(total);
  OrderedWork work(run.jobs);
  FindIndex index(folder / kFindIndex);
  for (Entry& entry : entries) {
    SharedPictures pictures;
    index.StartFile(entry);
    const bool whole = ForEachPage(*entry.file, [&](std::size_t page, const Screen& screen) {
      if (page == 0) entry.style = StyleOfPage(screen);
      const std::size_t picture = pictures.PictureOf(page, screen);
      index.Page(PictureName(entry, picture), screen);
      if (picture != page) return progress.PagesDone(1);
      auto png = std::make_shared<std::string>();
      work.Add([png, screen] { *png = ScreenPng(screen); },
               [png, &progress, path = folder / PictureName(entry, page)] {
                 WriteWholeFile(path, *png);
                 progress.PagesDone(1);
               });
    });
    index.EndFile();
    if (!whole) ++run.failures;
  }
  work.Finish();
  index.Commit();
}

void WriteAccessView(const AccessBoard& board, const std::filesystem::path& folder, const std::string& front_page,
                     OutputRun& run) {
  std::string html = DocumentStart("Who sees which entry");
  // The dot and the plus explained here are the signs that Table puts into its cells; a change to
  // one needs the other.
  html += "<h1>Who sees which entry</h1>\n<p class=\"facts\"><a href=\"" + front_page +
          "\">Contents</a> &middot; each menu's entries against the security levels: &#x25CF; the level sees the "
          "entry, + it is new at that level, over the level before it</p>\n";
  html += AccessSections(board, run.failures);
  html += kDocumentEnd;
  WriteWholeFile(folder / kAccessDocument, html);
}

std::string GalleryTitle(const std::vector<DisplayFileInfo>& files) {
  if (files.empty()) return "TaloVex menus";
  std::error_code error;
  // Made absolute first, so that a file given by its bare name still has a folder. A first file in
  // /bbs/DISPLAY gives "TaloVex menus: DISPLAY"; the result is plain text, which FrontPage
  // escapes.
  const std::filesystem::path dir = std::filesystem::absolute(files.front().path, error).parent_path();
  return "TaloVex menus: " + dir.filename().string();
}

}  // namespace

std::string HtmlText(std::string_view text) {
  std::string out;
  for (char ch : Printable(text)) {
    // Both kinds of quote are replaced too, so the result fits into attribute values as well as
    // text. Each character is looked at once, so the ampersands put in here are not replaced
    // again.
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

std::string JsString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (text.substr(i, 3) == "\u2028" || text.substr(i, 3) == "\u2029") {
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else if (byte == '"' || byte == '\\') {
      out.push_back('\\');
      out.push_back(text[i]);
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7F || byte == '<') {
      out += "\\u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    } else {
      out.push_back(text[i]);
    }
  }
  return out + "\"";
}

std::string UrlPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : path) {
    // Bytes above 0x7F may be negative as char; unsigned, they give valid places in kHex.
    const auto byte = static_cast<unsigned char>(ch);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
        std::string_view("-._~/").find(ch) != std::string_view::npos) {
      out.push_back(ch);
      continue;
    }
    // The high half of the byte comes first: a blank, 0x20, becomes %20. A # becomes %23 and so
    // does not begin a fragment; the slash is let through above to keep the folders of a path
    // apart.
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
  }
  return out;
}

std::filesystem::path GalleryFolder(const std::filesystem::path& html_file) {
  const std::filesystem::path dir = html_file.has_parent_path() ? html_file.parent_path() : ".";
  // out/menus.html gives out/menus_files, and a bare menus.html gives ./menus_files.
  return dir / (html_file.stem().string() + std::string(kFolderSuffix));
}

void WriteGallery(const std::vector<DisplayFileInfo>& files, const std::filesystem::path& html_file,
                  const GalleryOptions& options, OutputRun& run) {
  const std::filesystem::path folder = GalleryFolder(html_file);
  const std::string folder_link = UrlPath(folder.filename().string());
  MakeOutputDirectory(folder);
  std::vector<Entry> entries = MakeEntries(files);
  WriteCopies(entries, folder, run);
  for (Entry& entry : entries) {
    entry.view_links = FileLinks(entry, "");
    entry.front_links = FileLinks(entry, folder_link + "/");
  }
  const std::vector<View> views = MakeViews(entries);
  SetAnchors(entries, views, folder_link);
  WritePictures(entries, folder, run);
  for (Entry& entry : entries)
    if (entry.style) entry.marks = MarksOfStyle(options.findings, *entry.style);
  SetTemplateTitles(entries, options, run);
  const std::vector<TemplateFigure> templates = WriteTemplatePictures(options.templates, folder, run);
  const std::string front_page = "../" + UrlPath(html_file.filename().string());
  for (const View& view : views) WriteView(view, folder, front_page, options, run);
  if (options.access) WriteAccessView(*options.access, folder, front_page, run);
  WriteWholeFile(html_file, FrontPage(entries, views, templates, GalleryTitle(files), folder_link, options));
}

}  // namespace talovex
