// The same bytes into two console drivers, one write of them all and the
// same bytes cut into pieces (one byte a write, and cuts in two: every cut
// of a short input): the runs of glyphs and the whole sequences the driver reads
// at once must leave exactly what reading the bytes one by one leaves.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "emu/ansi_driver.hpp"

namespace {

class Recorder : public talovex::DriverSink {
 public:
  void Reply(std::string_view keys) override { heard.append(keys); }
  void Bell() override { heard.push_back('\a'); }
  std::string heard;
};

struct Run {
  talovex::Screen screen;
  talovex::AnsiDriver driver;
  Recorder sink;

  void Feed(const std::uint8_t* data, std::size_t size) { driver.Feed(screen, {data, size}, sink); }
};

void Check(bool same, const char* what) {
  if (same) return;
  std::fprintf(stderr, "the pieces and the whole differ in %s\n", what);
  std::abort();
}

void Compare(const Run& whole, const Run& pieces) {
  Check(whole.screen.cells == pieces.screen.cells, "the cells");
  Check(whole.screen.drawn == pieces.screen.drawn, "the drawn cells");
  Check(whole.screen.column == pieces.screen.column && whole.screen.row == pieces.screen.row, "the cursor");
  Check(whole.sink.heard == pieces.sink.heard, "the replies and bells");
  Check(whole.driver.attribute() == pieces.driver.attribute(), "the attribute");
  Check(whole.driver.wrap() == pieces.driver.wrap(), "line wrap");
  Check(whole.driver.at_ground() == pieces.driver.at_ground(), "the sequence being read");
  Check(whole.driver == pieces.driver, "all the driver holds");
}

// What neither run has shown yet: the saved cursor, and where a sequence
// left half read goes on.
constexpr std::string_view kProbe = "\x1b[6n\x1b[u\x1b[6n*";

void CompareAfterProbe(Run& whole, Run& pieces) {
  Compare(whole, pieces);
  const auto* probe = reinterpret_cast<const std::uint8_t*>(kProbe.data());
  whole.Feed(probe, kProbe.size());
  pieces.Feed(probe, kProbe.size());
  Compare(whole, pieces);
}

// Inputs up to this long are also cut in two at every place; longer ones at
// this many places spread over them.
constexpr std::size_t kEveryCutUpTo = 64;
constexpr std::size_t kCutsOfLonger = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run whole;
  whole.Feed(data, size);
  const Run fed = whole;

  Run bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.Feed(data + i, 1);
  CompareAfterProbe(whole, bytes);

  const std::size_t step = size <= kEveryCutUpTo ? 1 : size / kCutsOfLonger;
  for (std::size_t cut = 1 + (size > kEveryCutUpTo ? data[0] % step : 0); cut < size; cut += step) {
    Run again = fed;
    Run halves;
    halves.Feed(data, cut);
    halves.Feed(data + cut, size - cut);
    CompareAfterProbe(again, halves);
  }
  return 0;
}
