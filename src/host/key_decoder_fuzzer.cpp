// Arbitrary terminal input into the key decoder. The first byte chooses how
// the rest arrives: in pieces of 1 to 8 bytes, with 0 to 124 ms between them
// (so a pause can end an ESC in any place). What must hold: every Ctrl-C
// typed comes out as a Ctrl-C, every 0 is followed by a known scan code, and
// after a long pause nothing is left half-read.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "emu/keyboard.hpp"
#include "host/key_decoder.hpp"

namespace {

// F1 to Del, in the scan codes' order, and the keys beyond them.
bool IsScanCode(std::uint8_t code) {
  using namespace talovex::scan;
  return (code >= kF1 && code <= kDelete) || code == kF11 || code == kF12 || code == kShiftTab;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = (data[0] & 7) + 1;
  const std::chrono::milliseconds gap((data[0] >> 3) * 4);
  talovex::KeyDecoder decoder;
  std::chrono::milliseconds now{0};
  std::size_t ctrl_c_in = 0;
  for (std::size_t at = 1; at < size; at += piece) {
    const std::size_t length = std::min(piece, size - at);
    ctrl_c_in += static_cast<std::size_t>(std::count(data + at, data + at + length, 3));
    decoder.Feed({data + at, length}, now);
    now += gap;
  }
  decoder.Expire(now + talovex::KeyDecoder::kEscapeTimeout);
  if (decoder.Deadline()) std::abort();
  std::size_t ctrl_c_out = 0;
  bool scan_expected = false;
  while (auto code = decoder.Next()) {
    if (scan_expected) {
      if (!IsScanCode(*code)) std::abort();
      scan_expected = false;
    } else if (*code == 0) {
      scan_expected = true;
    } else if (*code == 3) {
      ++ctrl_c_out;
    }
  }
  if (scan_expected || ctrl_c_in != ctrl_c_out) std::abort();
  return 0;
}
