#include "publish/layout_picture.hpp"

#include "emu/screen.hpp"
#include "picture/page_picture.hpp"

namespace talovex {

std::string TemplateLayoutPng(const TemplateLayout& layout) { return CellsPng(TemplateLayoutCells(layout), kColumns); }

}  // namespace talovex
