#include "picture/page_picture.hpp"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <new>

#include "emu/colour.hpp"
#include "picture/picture_face.hpp"

namespace talovex {
namespace {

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

// One compressor a thread, kept for its next band; but MinGW frees a
// thread's thread_local storage before it runs their destructors (its
// emulated TLS), so on Windows each band has a compressor of its own.
PngBand DrawBand(std::span<const Cell> cells, int columns) {
#if defined(_WIN32)
  BandCompressor compressor;
#else
  thread_local BandCompressor compressor;
#endif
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

}  // namespace talovex
