// A picture of every page and a UTF-8 copy of every file, written on every
// core the run may use, in order.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "pages/page_files.hpp"

namespace talovex {

// NAME-1.png, NAME-2.png, ... for the pages of NAME.ANS.
std::string PagePictureName(const std::filesystem::path& file, std::size_t page);
void WritePagePictures(const std::vector<DisplayFileInfo>& files, const std::filesystem::path& dir, OutputRun& run);

// NAME.utf8ans, the UTF-8 copy of NAME.ANS.
std::string Utf8CopyName(const std::filesystem::path& file);
// A file copied whole, as it is or in UTF-8, read and written a piece at a
// time; false (errno set) when it cannot be read. A failure to write is the
// I/O error stop, and the old copy stays as it was.
bool CopyAsItIs(const std::filesystem::path& from, const std::filesystem::path& to);
bool CopyInUtf8(const std::filesystem::path& from, const std::filesystem::path& to);
void WriteUtf8Copies(const std::vector<DisplayFileInfo>& files, const std::filesystem::path& dir, OutputRun& run);

}  // namespace talovex
