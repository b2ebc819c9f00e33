// A template's layout as a picture, for the gallery and --layout --png.
#pragma once

#include <string>

#include "check/template_layout.hpp"

namespace talovex {

// The areas over the art and, below them, a blank row and the legend: 640
// pixels wide, TemplateLayoutRows(layout) cells high.
std::string TemplateLayoutPng(const TemplateLayout& layout);

}  // namespace talovex
