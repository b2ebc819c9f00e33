// The gallery's pages as one picture, for a README or a quick look.
#pragma once

#include <filesystem>
#include <vector>

#include "pages/page_files.hpp"
#include "publish/gallery_entries.hpp"

namespace talovex {

// The same pages, grouped as on the front page, as one PNG picture: three
// pages a row, each under a caption naming its menu, file, level and page.
void WriteGallerySheet(const std::vector<DisplayFileInfo>& files, const std::filesystem::path& png_file,
                       const GalleryOptions& options, OutputRun& run);

}  // namespace talovex
