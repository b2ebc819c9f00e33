// Takes the pictures' glyphs and colours from the build machine's libansilove,
// for a build that has no libansilove of its own (Windows), and libansilove's
// picture of every glyph in every attribute, which that build's pictures are
// checked against:
//
//   make_face_table FACE_HEADER REFERENCE_HEADER
//
// It runs on the build machine, built there by its own compiler
// (cmake/HostFaceTable.cmake), with src/os/posix/memory.cpp beside it. The
// headers are written into the build folder, never into the tree: the glyphs
// are libansilove's.
#include <ansilove.h>
#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "emu/colour.hpp"
#include "emu/glyphs.hpp"
#include "os/memory.hpp"

namespace {

constexpr int kGlyphs = 256;
constexpr int kColours = 16;
constexpr int kAttributes = 256;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

struct Failure {
  std::string reason;
};

struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;
  std::uint32_t At(int x, int y) const {
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return std::uint32_t{bytes[at]} << 16 | std::uint32_t{bytes[at + 1]} << 8 | bytes[at + 2];
  }
};

Rgb Decode(const std::uint8_t* png, std::size_t length) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png, length)) throw Failure{image.message};
  image.format = PNG_FORMAT_RGB;
  Rgb rgb;
  rgb.width = static_cast<int>(image.width);
  rgb.height = static_cast<int>(image.height);
  rgb.bytes.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.bytes.data(), 0, nullptr)) {
    png_image_free(&image);
    throw Failure{image.message};
  }
  return rgb;
}

// Character and attribute byte pairs drawn as the Linux pictures draw them:
// 8 pixels a cell, no iCE colours, the blink bit left out.
Rgb Draw(const std::vector<std::uint8_t>& pairs, int columns) {
  ansilove_ctx ctx{};
  ansilove_options options{};
  if (ansilove_init(&ctx, &options) != 0) throw Failure{"libansilove would not start"};
  void* map = talovex::os::MapPrivateMemory(pairs.size());
  if (map == nullptr) {
    ansilove_clean(&ctx);
    throw Failure{"out of memory"};
  }
  ctx.buffer = static_cast<std::uint8_t*>(map);
  ctx.maplen = ctx.length = pairs.size();
  for (std::size_t at = 0; at < pairs.size(); ++at)
    ctx.buffer[at] = at % 2 ? static_cast<std::uint8_t>(pairs[at] & ~talovex::kBlinkBit) : pairs[at];
  options.columns = static_cast<std::int16_t>(columns);
  options.font = ANSILOVE_FONT_CP437;
  options.bits = kCellWidth;
  options.icecolors = false;
  if (ansilove_binary(&ctx, &options) != 0) {
    const char* reason = ansilove_error(&ctx);
    const Failure failure{reason ? reason : "libansilove failed"};
    ansilove_clean(&ctx);
    throw failure;
  }
  Rgb rgb = Decode(ctx.png.buffer, static_cast<std::size_t>(ctx.png.length));
  ansilove_clean(&ctx);
  return rgb;
}

// Every glyph white on black, then a full block in each colour: the glyphs'
// bits are their white pixels, the colours the blocks'.
std::string FaceHeader() {
  std::vector<std::uint8_t> pairs;
  for (int ch = 0; ch < kGlyphs; ++ch) pairs.insert(pairs.end(), {static_cast<std::uint8_t>(ch), 0x0F});
  for (int colour = 0; colour < kColours; ++colour)
    pairs.insert(pairs.end(),
                 {static_cast<std::uint8_t>(talovex::glyph::kFullBlock), static_cast<std::uint8_t>(colour)});
  const Rgb rgb = Draw(pairs, kGlyphs + kColours);
  std::array<std::uint32_t, kColours> colours{};
  for (int colour = 0; colour < kColours; ++colour)
    colours[static_cast<std::size_t>(colour)] = rgb.At((kGlyphs + colour) * kCellWidth, 0);
  const std::uint32_t white = colours[talovex::kWhite];

  std::ostringstream out;
  out << "// Made by make_face_table from the build machine's libansilove: its code\n"
         "// page 437 font and colours (BSD-2-Clause, the notice in its copyright file).\n"
         "#pragma once\n\n#include <cstdint>\n\nnamespace talovex::face_table {\n\n"
         "inline constexpr std::uint8_t kGlyphRows[256][16] = {\n";
  for (int ch = 0; ch < kGlyphs; ++ch) {
    out << "    {";
    for (int y = 0; y < kCellHeight; ++y) {
      unsigned bits = 0;
      for (int x = 0; x < kCellWidth; ++x)
        if (rgb.At(ch * kCellWidth + x, y) == white) bits |= 0x80U >> x;
      out << (y ? ", " : "") << bits;
    }
    out << "},\n";
  }
  out << "};\n\ninline constexpr std::uint32_t kColours[16] = {\n";
  for (const std::uint32_t colour : colours) out << "    " << colour << ",\n";
  out << "};\n\n}  // namespace talovex::face_table\n";
  return out.str();
}

// libansilove's picture of every glyph in every attribute, a row of cells an
// attribute, as the CRC-32 of each row's RGB pixels.
std::string ReferenceHeader() {
  std::vector<std::uint8_t> pairs;
  for (int attr = 0; attr < kAttributes; ++attr)
    for (int ch = 0; ch < kGlyphs; ++ch)
      pairs.insert(pairs.end(), {static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(attr)});
  const Rgb rgb = Draw(pairs, kGlyphs);
  const std::size_t row_bytes = static_cast<std::size_t>(rgb.width) * 3 * kCellHeight;
  std::ostringstream out;
  out << "// Made by make_face_table from the build machine's libansilove: its\n"
         "// picture of every glyph (a column each) in every attribute (a row of\n"
         "// cells each), as the CRC-32 of each row of cells' RGB pixels.\n"
         "#pragma once\n\n#include <cstdint>\n\nnamespace talovex::face_table {\n\n"
         "inline constexpr int kReferenceWidth = "
      << rgb.width << ";\ninline constexpr int kReferenceHeight = " << rgb.height
      << ";\ninline constexpr std::uint32_t kReferenceRowCrcs[256] = {\n";
  for (int attr = 0; attr < kAttributes; ++attr) {
    const std::uint8_t* row = rgb.bytes.data() + row_bytes * static_cast<std::size_t>(attr);
    out << "    " << crc32(0, row, static_cast<uInt>(row_bytes)) << "U,\n";
  }
  out << "};\n\n}  // namespace talovex::face_table\n";
  return out.str();
}

void Write(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw Failure{std::string("cannot write ") + path};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_face_table FACE_HEADER REFERENCE_HEADER\n");
    return 2;
  }
  try {
    Write(argv[1], FaceHeader());
    Write(argv[2], ReferenceHeader());
  } catch (const Failure& failure) {
    std::fprintf(stderr, "make_face_table: %s\n", failure.reason.c_str());
    return 1;
  }
  return 0;
}
