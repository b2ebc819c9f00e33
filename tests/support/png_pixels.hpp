// A PNG decoded to RGB pixels with libpng, for checking pictures in tests.
#pragma once

#include <png.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace talovex::test {

// The 16 colours of the PC's text mode as 0xRRGGBB.
inline constexpr std::uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  // 0xRRGGBB of the pixel at (x, y).
  std::uint32_t At(int x, int y) const {
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return (std::uint32_t{rgb[at]} << 16) | (std::uint32_t{rgb[at + 1]} << 8) | rgb[at + 2];
  }
};

inline Pixels DecodePng(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    throw std::runtime_error(std::string("not a PNG: ") + image.message);
  image.format = PNG_FORMAT_RGB;
  Pixels pixels;
  pixels.width = static_cast<int>(image.width);
  pixels.height = static_cast<int>(image.height);
  pixels.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    throw std::runtime_error(std::string("broken PNG: ") + image.message);
  }
  return pixels;
}

// Every pixel of one cell (of 8x16 pixels) in one colour, or 0xFFFFFFFF when
// it has several.
inline std::uint32_t CellColour(const Pixels& pixels, int col, int row) {
  constexpr int kWidth = 8;
  constexpr int kHeight = 16;
  std::set<std::uint32_t> colours;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) colours.insert(pixels.At(col * kWidth + x, row * kHeight + y));
  return colours.size() == 1 ? *colours.begin() : 0xFFFFFFFF;
}

}  // namespace talovex::test
