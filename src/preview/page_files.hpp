// The preview's outputs of a set of display files, one file at a time.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "preview/display_pages.hpp"

namespace talovex {

// Each file read and painted; one that cannot be read is reported on
// standard error, counted in `failures` and left out.
std::vector<PageFile> LoadPageFiles(const std::vector<std::filesystem::path>& paths, int& failures);

// NAME-1.png, NAME-2.png, ... for the pages of NAME.ANS.
std::string PagePictureName(const PageFile& file, std::size_t page);
void WritePagePictures(const std::vector<PageFile>& files, const std::filesystem::path& dir);

// NAME.utf8ans beside each other in dir.
void WriteUtf8Copies(const std::vector<PageFile>& files, const std::filesystem::path& dir);

// Every page as 25 lines of UTF-8 text with SGR colours, each page under a
// line naming its file and number.
std::string PagesAsText(const std::vector<PageFile>& files);
void PrintPages(const std::vector<PageFile>& files, int fd);

}  // namespace talovex
