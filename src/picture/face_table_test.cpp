// The pictures drawn from the table the build took from libansilove (the
// Windows build's), against libansilove's own picture of every glyph in every
// attribute as the build machine drew it. The picture is read back here with
// zlib alone, as a Windows build has no libpng: every chunk's CRC, the
// header, the palette, the one zlib stream of the data (its Adler-32 checked
// by inflate) and each row's filter byte.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picture/face_table_reference.hpp"  // made by make_face_table in the build folder
#include "picture/page_picture.hpp"

namespace talovex {
namespace {

struct Rgb {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;
};

std::uint32_t BigEndian(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

std::uint32_t Crc(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A picture as ours are written: 4 bits a pixel through a palette, no
// filters, no interlace. Anything else fails the test that reads it.
Rgb DecodeOurPng(std::string_view png) {
  Rgb rgb;
  EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n"));
  std::string palette;
  std::string data;
  bool ended = false;
  for (std::size_t at = 8; at + 12 <= png.size() && !ended; at += 12 + BigEndian(png, at)) {
    const std::uint32_t length = BigEndian(png, at);
    const std::string_view type = png.substr(at + 4, 4);
    const std::string_view body = png.substr(at + 8, length);
    EXPECT_EQ(BigEndian(png, at + 8 + length), Crc(png.substr(at + 4, 4 + length))) << type;
    if (type == "IHDR") {
      rgb.width = BigEndian(body, 0);
      rgb.height = BigEndian(body, 4);
      EXPECT_EQ(body.substr(8), std::string_view("\x04\x03\x00\x00\x00", 5));
    } else if (type == "PLTE") {
      palette = body;
    } else if (type == "IDAT") {
      data.append(body);
    } else {
      EXPECT_EQ(type, "IEND");
      ended = true;
    }
  }
  EXPECT_TRUE(ended);
  const std::size_t row = 1 + rgb.width / 2;
  std::string raw(row * rgb.height, '\0');
  uLongf raw_size = static_cast<uLongf>(raw.size());
  EXPECT_EQ(::uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size, reinterpret_cast<const Bytef*>(data.data()),
                         static_cast<uLong>(data.size())),
            Z_OK);
  EXPECT_EQ(raw_size, raw.size());
  rgb.bytes.reserve(std::size_t{rgb.width} * rgb.height * 3);
  for (std::size_t y = 0; y < rgb.height; ++y) {
    EXPECT_EQ(raw[y * row], 0) << "filter of row " << y;
    for (std::size_t x = 0; x < rgb.width; ++x) {
      const auto pair = static_cast<std::uint8_t>(raw[y * row + 1 + x / 2]);
      const std::size_t index = x % 2 ? pair & 0x0F : pair >> 4;
      for (std::size_t byte = 0; byte < 3; ++byte)
        rgb.bytes.push_back(index * 3 + byte < palette.size() ? static_cast<std::uint8_t>(palette[index * 3 + byte])
                                                              : 0);
    }
  }
  return rgb;
}

// Each attribute's row of cells, as make_face_table summed libansilove's.
void ExpectLibansilovesRows(const Rgb& ours) {
  ASSERT_EQ(ours.width, static_cast<std::uint32_t>(face_table::kReferenceWidth));
  ASSERT_EQ(ours.height, static_cast<std::uint32_t>(face_table::kReferenceHeight));
  const std::size_t row_bytes = std::size_t{ours.width} * 3 * kCellHeight;
  for (std::size_t attr = 0; attr < 256; ++attr)
    EXPECT_EQ(Crc({reinterpret_cast<const char*>(ours.bytes.data()) + attr * row_bytes, row_bytes}),
              face_table::kReferenceRowCrcs[attr])
        << "the cells of attribute " << attr << " differ from libansilove's";
}

// One picture, and bands of cell rows compressed apart and joined into one.
TEST(FaceTableTest, EveryGlyphInEveryAttributeAsLibansiloveDrawsIt) {
  constexpr int kColumns = 256;
  std::vector<Cell> cells;
  for (int attr = 0; attr < 256; ++attr)
    for (int ch = 0; ch < kColumns; ++ch)
      cells.push_back({static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(attr)});
  ExpectLibansilovesRows(DecodeOurPng(CellsPng(cells, kColumns)));

  constexpr std::size_t kBand = kColumns * 100;
  PngStream stream;
  std::string banded = stream.Start(kColumns, 256);
  for (std::size_t first = 0; first < cells.size(); first += kBand)
    banded += stream.Band(DrawBand(std::span(cells).subspan(first, std::min(kBand, cells.size() - first)), kColumns));
  banded += stream.Finish();
  ExpectLibansilovesRows(DecodeOurPng(banded));
}

}  // namespace
}  // namespace talovex
