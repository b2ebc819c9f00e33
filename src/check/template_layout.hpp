// A template with the areas its style writes into drawn over it, for a sysop
// who draws his own: the title and the BBS name, each column of entries with
// its brackets, key and description room, the status line and where a page
// leaves the caller's cursor. Every position is the program's own, from its
// tables; the texts are drawn in the style's own colours, so a background
// that would leave the entries in boxes shows as boxes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "emu/screen.hpp"
#include "menus/menu_kind.hpp"
#include "pages/display_pages.hpp"
#include "pages/page_files.hpp"

namespace talovex {

struct TemplateLayout {
  std::filesystem::path path;
  LayoutStyle style = 1;
  Screen art;                       // the template as the program shows it
  Screen areas;                     // the art with the areas drawn over it
  std::vector<std::string> legend;  // each area with its rows and columns, lines of at most 80 characters
};

// The layout of a template of that style, with the BBS name of the
// TALOVEX.CFG beside it when there is one; false (errno set) when the file
// cannot be read.
bool LoadTemplateLayout(const std::filesystem::path& path, LayoutStyle style, TemplateLayout& layout);

// The areas over the art and, below them, a blank row and the legend: 80
// cells wide, TemplateLayoutRows(layout) cells high, as its picture shows it.
std::vector<Cell> TemplateLayoutCells(const TemplateLayout& layout);
int TemplateLayoutRows(const TemplateLayout& layout);

// The layout as the pager and the text output show it, three pages: the
// areas, the template alone, the legend.
PaintedFile TemplateLayoutPages(const TemplateLayout& layout);

// NAME-layout.png, the picture's name in a folder of them.
std::string TemplateLayoutPictureName(const TemplateLayout& layout);

// The templates MENU1.ANS to MENU4.ANS in the folder of a board's
// TALOVEX.CFG, in style order, each name found without regard to case; one
// that is not there as a file is left out.
std::vector<std::filesystem::path> FindTemplates(const std::filesystem::path& dir);

}  // namespace talovex
