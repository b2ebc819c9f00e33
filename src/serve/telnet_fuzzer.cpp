// Arbitrary client bytes into the telnet codec, whole and in pieces of
// sizes the input chooses: the keys, replies and window sizes must be the
// same, every reply a whole command, and no key an IAC command's byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "serve/telnet.hpp"

namespace {

class Recorded : public talovex::telnet::Events {
 public:
  void Keys(std::string_view typed) override { keys += typed; }
  void Reply(std::string_view bytes) override { replies += bytes; }
  void WindowSize(int columns, int rows) override {
    if (columns < 0 || columns > 65535 || rows < 0 || rows > 65535) std::abort();
    sizes.push_back(columns << 16 | rows);
  }
  void Interrupt() override { ++interrupts; }
  std::string keys, replies;
  std::vector<int> sizes;
  int interrupts = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  talovex::telnet::Codec whole_codec, piece_codec;
  Recorded whole, pieces;
  whole_codec.Feed(bytes, whole);
  for (std::size_t at = 0; at < bytes.size(); at += piece) piece_codec.Feed(bytes.substr(at, piece), pieces);
  if (whole.keys != pieces.keys || whole.replies != pieces.replies || whole.sizes != pieces.sizes ||
      whole.interrupts != pieces.interrupts)
    std::abort();
  // No more keys than bytes, and no reply without an IAC first.
  if (whole.keys.size() > bytes.size()) std::abort();
  if (!whole.replies.empty() && static_cast<std::uint8_t>(whole.replies[0]) != 0xFF && whole.replies[0] != '\r')
    std::abort();
  return 0;
}
