#include "picture/page_picture.hpp"

#include <ansilove.h>
#include <png.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "base/stop.hpp"
#include "emu/colour.hpp"
#include "emu/glyphs.hpp"
#include "os/memory.hpp"

namespace talovex {
namespace {

constexpr int kGlyphs = 256;
constexpr int kColours = 16;

[[noreturn]] void PictureFailure(std::string_view reason) {
  StopWithMessage(1, "cannot draw the picture: " + std::string(reason));
}

// libansilove owns a context from ansilove_init to ansilove_clean; its input
// buffer is a mapping, which ansilove_clean unmaps.
class AnsiloveContext {
 public:
  AnsiloveContext() {
    if (ansilove_init(&ctx_, &options_) != 0) Fail();
  }
  ~AnsiloveContext() { ansilove_clean(&ctx_); }
  AnsiloveContext(const AnsiloveContext&) = delete;
  AnsiloveContext& operator=(const AnsiloveContext&) = delete;

  // The renderer's own format for a plain cell grid: character and attribute
  // byte pairs, drawn 8 pixels a cell without iCE colours.
  std::string RenderBinary(std::span<const Cell> cells, int columns) {
    const std::size_t length = cells.size() * 2;
    void* map = os::MapPrivateMemory(length);
    if (map == nullptr) throw std::bad_alloc();  // the one out-of-memory line
    ctx_.buffer = static_cast<std::uint8_t*>(map);
    ctx_.maplen = ctx_.length = length;
    std::uint8_t* out = ctx_.buffer;
    for (const Cell& cell : cells) {
      *out++ = cell.ch;
      *out++ = static_cast<std::uint8_t>(cell.attr & ~kBlinkBit);
    }
    options_.columns = static_cast<std::int16_t>(columns);
    options_.font = ANSILOVE_FONT_CP437;
    options_.bits = kCellWidth;
    options_.icecolors = false;
    if (ansilove_binary(&ctx_, &options_) != 0) Fail();
    return {reinterpret_cast<const char*>(ctx_.png.buffer), static_cast<std::size_t>(ctx_.png.length)};
  }

 private:
  [[noreturn]] void Fail() {
    const char* reason = ansilove_error(&ctx_);
    PictureFailure(reason ? reason : "libansilove failed");
  }

  ansilove_ctx ctx_{};
  ansilove_options options_{};
};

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

// The font and the colours, as libansilove draws them: each glyph's rows as
// bits (the leftmost pixel the highest), each colour as 0xRRGGBB.
struct Face {
  std::array<std::array<std::uint8_t, kCellHeight>, kGlyphs> glyphs{};
  std::array<std::uint32_t, kColours> colours{};
};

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
    return Decode(AnsiloveContext().RenderBinary(cells, columns));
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

const Face& TheFace() {
  static const Face face = DrawnFace();
  return face;
}

// For each row of a glyph (its eight pixels as bits), the four bytes of
// those pixels that show the foreground: a nibble a pixel, leftmost first.
constexpr std::array<std::array<std::uint8_t, kCellWidth / 2>, 256> kForegroundNibbles = [] {
  std::array<std::array<std::uint8_t, kCellWidth / 2>, 256> masks{};
  for (int bits = 0; bits < 256; ++bits)
    for (int x = 0; x < kCellWidth; x += 2)
      masks[static_cast<std::size_t>(bits)][static_cast<std::size_t>(x / 2)] =
          static_cast<std::uint8_t>(((bits & (0x80 >> x)) ? 0xF0 : 0) | ((bits & (0x40 >> x)) ? 0x0F : 0));
  return masks;
}();

// The pixel rows of one row of cells, each behind its filter byte (none),
// two pixels a byte, the pixel's colour number as its palette index.
void PackRow(std::span<const Cell> row, std::string& raw) {
  const Face& face = TheFace();
  raw.resize((1 + row.size() * kCellWidth / 2) * kCellHeight);
  auto* out = reinterpret_cast<std::uint8_t*>(raw.data());
  for (int y = 0; y < kCellHeight; ++y) {
    *out++ = 0;
    for (const Cell& cell : row) {
      const auto& foreground = kForegroundNibbles[face.glyphs[cell.ch][static_cast<std::size_t>(y)]];
      const auto fg = static_cast<std::uint8_t>(ForegroundOf(cell.attr) * 0x11);
      const auto bg = static_cast<std::uint8_t>(BackgroundOf(cell.attr) * 0x11);
      for (const std::uint8_t mask : foreground) *out++ = static_cast<std::uint8_t>((fg & mask) | (bg & ~mask));
    }
  }
}

void AppendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::string Chunk(std::string_view type, std::string_view data) {
  std::string chunk;
  AppendBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
  chunk.append(type);
  chunk.append(data);
  uLong crc = ::crc32(0, reinterpret_cast<const Bytef*>(type.data()), static_cast<uInt>(type.size()));
  crc = ::crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  AppendBigEndian(chunk, static_cast<std::uint32_t>(crc));
  return chunk;
}

// zlib's level 3: a text screen's picture in a third of the time of the
// default level, a third larger.
constexpr int kCompression = 3;

// Raw deflate blocks that end on a byte boundary without ending the stream,
// so that bands compressed apart join into one stream. One a thread, kept
// from band to band: a compressor's start-up costs more than a small band.
class BandCompressor {
 public:
  BandCompressor() {
    if (::deflateInit2(&stream_, kCompression, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::bad_alloc();  // the one out-of-memory line
  }
  ~BandCompressor() { ::deflateEnd(&stream_); }
  BandCompressor(const BandCompressor&) = delete;
  BandCompressor& operator=(const BandCompressor&) = delete;

  // Drawn and compressed a row of cells at a time.
  PngBand Compress(std::span<const Cell> cells, int columns) {
    ::deflateReset(&stream_);
    PngBand band;
    const auto width = static_cast<std::size_t>(columns);
    for (std::size_t first = 0; first + width <= cells.size(); first += width) {
      PackRow(cells.subspan(first, width), raw_);
      band.adler = static_cast<std::uint32_t>(
          ::adler32(band.adler, reinterpret_cast<const Bytef*>(raw_.data()), static_cast<uInt>(raw_.size())));
      band.raw_size += raw_.size();
      Feed(raw_, Z_NO_FLUSH, band.deflated);
    }
    Feed({}, Z_SYNC_FLUSH, band.deflated);
    return band;
  }

 private:
  void Feed(std::string_view bytes, int flush, std::string& out) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream_.avail_in = static_cast<uInt>(bytes.size());
    do {
      stream_.next_out = reinterpret_cast<Bytef*>(piece_);
      stream_.avail_out = sizeof piece_;
      if (::deflate(&stream_, flush) == Z_STREAM_ERROR) PictureFailure("compression failed");
      out.append(piece_, sizeof piece_ - stream_.avail_out);
    } while (stream_.avail_out == 0);
  }

  z_stream stream_{};
  std::string raw_;
  char piece_[16 * 1024];
};

// zlib's header: deflate with a 32 KB window, no dictionary.
constexpr std::string_view kZlibHeader = "\x78\x01";
// A last deflate block that holds nothing: it ends the stream.
constexpr std::string_view kLastEmptyBlock{"\x03\x00", 2};
constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";

}  // namespace

PngBand DrawBand(std::span<const Cell> cells, int columns) {
  thread_local BandCompressor compressor;
  return compressor.Compress(cells, columns);
}

std::string PngStream::Start(int columns, int rows) {
  std::string header;
  AppendBigEndian(header, static_cast<std::uint32_t>(columns * kCellWidth));
  AppendBigEndian(header, static_cast<std::uint32_t>(rows * kCellHeight));
  // 4 bits a pixel, palette colours, the standard compression and filters,
  // no interlace.
  header.append({4, 3, 0, 0, 0});
  std::string palette;
  for (const std::uint32_t colour : TheFace().colours)
    for (int shift = 16; shift >= 0; shift -= 8) palette.push_back(static_cast<char>((colour >> shift) & 0xFF));
  first_ = true;
  adler_ = 1;
  return std::string(kSignature) + Chunk("IHDR", header) + Chunk("PLTE", palette);
}

std::string PngStream::Band(const PngBand& band) {
  adler_ = static_cast<std::uint32_t>(::adler32_combine(adler_, band.adler, static_cast<z_off_t>(band.raw_size)));
  if (!first_) return Chunk("IDAT", band.deflated);
  first_ = false;
  return Chunk("IDAT", std::string(kZlibHeader) + band.deflated);
}

std::string PngStream::Finish() {
  std::string end = first_ ? std::string(kZlibHeader) : std::string();
  end.append(kLastEmptyBlock);
  AppendBigEndian(end, adler_);
  return Chunk("IDAT", end) + Chunk("IEND", "");
}

std::string CellsPng(std::span<const Cell> cells, int columns) {
  PngStream stream;
  std::string png = stream.Start(columns, static_cast<int>(cells.size()) / columns);
  png += stream.Band(DrawBand(cells, columns));
  png += stream.Finish();
  return png;
}

std::string ScreenPng(const Screen& screen) { return CellsPng(screen.cells, kColumns); }

// The pictures as libansilove draws them, for the tests that hold ours to it.
std::string AnsilovePng(std::span<const Cell> cells, int columns) {
  return AnsiloveContext().RenderBinary(cells, columns);
}

}  // namespace talovex
