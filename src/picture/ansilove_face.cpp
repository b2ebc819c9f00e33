#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "emu/colour.hpp"
#include "emu/glyphs.hpp"
#include "picture/page_picture.hpp"
#include "picture/picture_face.hpp"

namespace talovex {
namespace {

struct Rgb {
  std::vector<std::uint8_t> bytes;
  int width = 0;
  std::uint32_t At(int x, int y) const {
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return std::uint32_t{bytes[at]} << 16 | std::uint32_t{bytes[at + 1]} << 8 | bytes[at + 2];
  }
};

Rgb Decode(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgb rgb;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    image.format = PNG_FORMAT_RGB;
    rgb.width = static_cast<int>(image.width);
    rgb.bytes.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.bytes.data(), 0, nullptr)) return rgb;
  }
  png_image_free(&image);
  PictureFailure(image.message);
}

// libgd and libpng tell of their failures on stdio's stderr, in lines of
// their own; while the face is drawn, that stream goes nowhere. The
// program's own lines are written to the descriptor, never through stdio.
class QuietLibraries {
 public:
  QuietLibraries() : nowhere_(std::fopen("/dev/null", "we")), saved_(stderr) {
    if (nowhere_ == nullptr && errno == ENOMEM) throw std::bad_alloc();
    if (nowhere_ != nullptr) stderr = nowhere_;
  }
  ~QuietLibraries() {
    stderr = saved_;
    if (nowhere_ != nullptr) std::fclose(nowhere_);
  }
  QuietLibraries(const QuietLibraries&) = delete;
  QuietLibraries& operator=(const QuietLibraries&) = delete;

 private:
  std::FILE* nowhere_;
  std::FILE* saved_;
};

// The face's grid is the program's own, so drawing it fails only when memory
// runs out: that is the one out-of-memory line, not a failed picture.
Rgb DrawnGrid(std::span<const Cell> cells, int columns) {
  try {
    const QuietLibraries quiet;
    return Decode(AnsilovePng(cells, columns));
  } catch (const ProgramStop&) {
    throw std::bad_alloc();
  }
}

Face DrawnFace() {
  std::vector<Cell> cells;
  for (int ch = 0; ch < kGlyphs; ++ch) cells.push_back({static_cast<std::uint8_t>(ch), Attribute(kWhite, kBlack)});
  for (int colour = 0; colour < kColours; ++colour)
    cells.push_back(
        {static_cast<std::uint8_t>(glyph::kFullBlock), Attribute(static_cast<std::uint8_t>(colour), kBlack)});
  const int columns = static_cast<int>(cells.size());
  const Rgb rgb = DrawnGrid(cells, columns);
  Face face;
  for (int colour = 0; colour < kColours; ++colour)
    face.colours[static_cast<std::size_t>(colour)] = rgb.At((kGlyphs + colour) * kCellWidth, 0);
  const std::uint32_t white = face.colours[kWhite];
  for (int ch = 0; ch < kGlyphs; ++ch) {
    for (int y = 0; y < kCellHeight; ++y) {
      std::uint8_t bits = 0;
      for (int x = 0; x < kCellWidth; ++x)
        if (rgb.At(ch * kCellWidth + x, y) == white) bits |= static_cast<std::uint8_t>(0x80 >> x);
      face.glyphs[static_cast<std::size_t>(ch)][static_cast<std::size_t>(y)] = bits;
    }
  }
  return face;
}

}  // namespace

// libansilove's glyphs and colours, drawn once: the first picture waits for them.
const Face& TheFace() {
  static const Face face = DrawnFace();
  return face;
}

}  // namespace talovex
