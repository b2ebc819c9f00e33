#include "preview/page_picture.hpp"

#include <ansilove.h>
#include <sys/mman.h>

#include <cstring>

#include "base/stop.hpp"
#include "emu/colour.hpp"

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

  // A mapping of `length` bytes for the renderer to read.
  std::uint8_t* MapInput(std::size_t length) {
    void* map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) StopWithMessage(1, "talovex-preview: no memory to draw a picture");
    ctx_.buffer = static_cast<std::uint8_t*>(map);
    ctx_.maplen = ctx_.length = length;
    return ctx_.buffer;
  }

  std::string RenderBinary(int columns) {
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
    StopWithMessage(
        1, std::string("talovex-preview: cannot draw the picture: ") + (reason ? reason : "libansilove failed"));
  }

  ansilove_ctx ctx_{};
  ansilove_options options_{};
};

}  // namespace

std::string CellsPng(std::span<const Cell> cells, int columns) {
  AnsiloveContext context;
  // The renderer's own format for a plain cell grid: character and attribute
  // byte pairs.
  std::uint8_t* out = context.MapInput(cells.size() * 2);
  for (const Cell& cell : cells) {
    *out++ = cell.ch;
    *out++ = static_cast<std::uint8_t>(cell.attr & ~kBlinkBit);
  }
  return context.RenderBinary(columns);
}

std::string ScreenPng(const Screen& screen) { return CellsPng(screen.cells, kColumns); }

}  // namespace talovex
