// The gallery's style sheet and script, gallery.css and gallery.js beside
// this file, put into the program when it is built.
#pragma once

#include <string_view>

namespace talovex {

extern const std::string_view kGalleryCss;
extern const std::string_view kGalleryJs;

}  // namespace talovex
