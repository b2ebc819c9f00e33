// One self-contained HTML page that shows every page of a set of display
// files, grouped by kind of menu and security level: the pages are PNG
// pictures inside the page itself, so the file can be mailed or opened
// anywhere.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "preview/display_pages.hpp"

namespace talovex {

std::string GalleryHtml(const std::vector<PageFile>& files, const std::string& title);
void WriteGallery(const std::vector<PageFile>& files, const std::filesystem::path& html_file);

// The same pages in the same order as one PNG picture: three pages a row,
// each under a caption naming its menu, file, level and page.
std::string GallerySheetPng(const std::vector<PageFile>& files);
void WriteGallerySheet(const std::vector<PageFile>& files, const std::filesystem::path& png_file);

}  // namespace talovex
