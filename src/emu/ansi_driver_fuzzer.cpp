// Arbitrary bytes into the console driver: it must never crash, and the
// cursor must stay on the screen.
#include <cstdint>
#include <cstdlib>

#include "emu/ansi_driver.hpp"

namespace {

class Sink : public talovex::DriverSink {
 public:
  void Reply(std::string_view keys) override { replied += keys.size(); }
  void Bell() override {}
  std::size_t replied = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  talovex::Screen screen;
  talovex::AnsiDriver driver;
  Sink sink;
  // Feed in two pieces so sequences split across writes are exercised too.
  const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
  driver.Feed(screen, {data, cut}, sink);
  driver.Feed(screen, {data + cut, size - cut}, sink);
  if (screen.column < 0 || screen.column >= talovex::kColumns || screen.row < 0 || screen.row >= talovex::kRows)
    std::abort();
  return 0;
}
