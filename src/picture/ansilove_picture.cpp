#include <ansilove.h>

#include <cstdint>
#include <new>

#include "emu/colour.hpp"
#include "os/memory.hpp"
#include "picture/page_picture.hpp"
#include "picture/picture_face.hpp"

namespace talovex {
namespace {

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

}  // namespace

std::string AnsilovePng(std::span<const Cell> cells, int columns) {
  return AnsiloveContext().RenderBinary(cells, columns);
}

}  // namespace talovex
