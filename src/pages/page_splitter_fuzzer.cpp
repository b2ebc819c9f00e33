// Arbitrary bytes into the display-file page splitter, in pieces of sizes
// the input chooses: the pages must be those of the whole file at once, and
// none may hold the code that ends a page.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pages/display_pages.hpp"

namespace {

class Collect : public talovex::PageSink {
 public:
  void PageText(std::string_view bytes) override { current_.append(bytes); }
  void PageEnd() override {
    pages.push_back(current_);
    current_.clear();
  }
  std::vector<std::string> pages;

 private:
  std::string current_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte sets the pieces' sizes (1 to 16 bytes), the rest is the file.
  const std::size_t piece = 1 + data[0] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<std::string> whole = talovex::SplitPages(bytes);
  talovex::PageSplitter splitter;
  Collect pieces;
  for (std::size_t at = 0; at < bytes.size(); at += piece) splitter.Feed(bytes.substr(at, piece), pieces);
  splitter.Finish(pieces);
  if (pieces.pages != whole || whole.empty()) std::abort();
  for (const std::string& page : whole)
    if (page.find(talovex::kMoreCode) != std::string::npos) std::abort();
  return 0;
}
