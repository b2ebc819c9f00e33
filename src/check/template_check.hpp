// The checks of the program's screen files: what an ANSI viewer, editor or
// terminal would show differently from the program, and on a template where
// a page's text meets the art.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "art/screen_art.hpp"
#include "check/finding.hpp"
#include "check/page_areas.hpp"
#include "menus/menu_kind.hpp"

namespace talovex {

// Bytes below 0x20 and rows broken by a line end, each at its row and
// column; `file` is the name the findings show.
// Also what the file's tail holds: art behind an early Ctrl-Z.
void ReportArtProblems(const ArtScan& scan, const ScreenFileTail& tail, const std::string& file,
                       const FindingSink& report);

// The line of a screen file that draws its first glyph (or erases a cell)
// while where it lands still depends on where the screen shown before left
// the cursor: the file has neither cleared the screen nor placed the cursor
// by then. None when it does one of them first, draws nothing, or cannot be
// opened.
std::optional<std::size_t> FirstUnplacedLine(const std::filesystem::path& path);

// The finding for a file shown over another screen that draws from wherever
// that screen left the cursor.
void ReportUnplacedStart(std::size_t line, const std::string& file, const FindingSink& report);

// What the pages of a BBS write over a template.
struct PageTexts {
  std::string bbs_name;
  // By kind; none for a kind whose source could not be read, which is not
  // built.
  std::array<std::optional<EntryFacts>, kAllMenuKinds.size()> entries;
};

// On the template of `style`, the cells under the entries whose background
// is not the style's text background (the entries would stand in boxes),
// and the art that the page's text overwrites only in part: cells written by
// the title and BBS name, or by an entry's brackets, key or description,
// that hold a glyph other than a blank, or (under the title) a background
// other than the title's, so that the text cuts through the drawing and the
// rest of it shows around the text, as around a title longer than its bar.
void ReportTemplateAreas(const ArtScan& scan, LayoutStyle style, const PageTexts& texts, const std::string& file,
                         const FindingSink& report);

}  // namespace talovex
