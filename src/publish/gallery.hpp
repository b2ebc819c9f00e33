// The gallery: every page of a set of display files in a browser, for a board
// of any size. FILE is its front page: a table of contents, each kind of menu
// with its files (the menu's name as the sysop's list names it, the level,
// the pages, links to the display file and its UTF-8 copy) and a link to
// what a caller of each security level sees. Beside it, the folder
// FILE_files holds a picture of every page and the level views: every menu
// of one level in the BBS's order, each page as its picture with its text
// laid over it, so that the browser's find finds an entry; zoom 1x or 2x.
// A view of many pages is cut into parts, so every document opens quickly.
// When the board's templates are given, the front page shows each one's
// layout too: its picture from the folder, with the picture's text (the
// legend too) laid over it, and a link to the template.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/page_files.hpp"
#include "publish/gallery_entries.hpp"

namespace talovex {

inline constexpr std::size_t kPagesPerViewPart = 60;

// The folder beside the front page: "gallery.html" has "gallery_files".
std::filesystem::path GalleryFolder(const std::filesystem::path& html_file);
void WriteGallery(const std::vector<DisplayFileInfo>& files, const std::filesystem::path& html_file,
                  const GalleryOptions& options, OutputRun& run);

// Text for the gallery's pages: HTML's special characters as entities and
// control bytes shown escaped (\x1B), so a name can neither end an element
// nor hide in one.
std::string HtmlText(std::string_view text);
// A relative path as a URL path: every byte but the unreserved ones and the
// slash percent-encoded.
std::string UrlPath(std::string_view path);
// The text as a JavaScript string literal, for the find's index: quotes,
// backslashes, control bytes, the line separators U+2028 and U+2029, and "<"
// escaped, so that it can stand in any script and end none.
std::string JsString(std::string_view text);

}  // namespace talovex
