// Arbitrary bytes as a browser's request, read whole and in pieces of sizes
// the input chooses: the reader must come to the same head either way, never
// one past its bound; the file a head asks for never leaves the folder; and
// the answer, given out in pieces, is as long as its head says, a page with
// its reload script before its last "</body>". The input is also the page.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "serve/web_view.hpp"
#include "support/fuzz_folder.hpp"

namespace {

using talovex::RequestReader;
using talovex::WebAnswer;
using talovex::WebTarget;

const talovex::FuzzFolder& Root() {
  static const talovex::FuzzFolder root;
  return root;
}

void Check(bool holds) {
  if (!holds) std::abort();
}

// The whole answer to `head`, taken `piece` bytes at a time; checked to be
// as long as its Content-Length.
std::string WholeAnswer(std::string_view head, std::size_t piece) {
  WebAnswer answer(head, Root().path(), 7);
  std::string out;
  for (std::size_t given; (given = answer.Fill(out, piece)) > 0;) Check(given <= piece);
  Check(answer.Done());
  const std::size_t body = out.find("\r\n\r\n");
  Check(body != std::string::npos);
  const std::size_t length = out.find("\r\nContent-Length: ");
  Check(length != std::string::npos && length < body);
  Check(std::stoull(out.substr(length + 18)) == out.size() - body - 4);
  return out.substr(body + 4);
}

void CheckTarget(const WebTarget& target) {
  if (target.kind != WebTarget::Kind::kFile) return;
  const std::string& file = target.file;
  // Every part of the path is a name of the folder: none empty, none that
  // starts with a dot, so none is "..".
  for (std::size_t start = 0;;) {
    const std::size_t slash = file.find('/', start);
    const std::string_view part = std::string_view(file).substr(start, slash - start);
    Check(!part.empty() && part.front() != '.');
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  Check(file.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-/") ==
        std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  RequestReader whole, pieces;
  whole.Feed(bytes);
  for (std::size_t at = 0; at < bytes.size() && pieces.state() == RequestReader::State::kReading; at += piece)
    pieces.Feed(bytes.substr(at, piece));
  Check(whole.state() == pieces.state());
  if (whole.state() == RequestReader::State::kWhole) {
    Check(whole.head() == pieces.head());
    Check(whole.head().size() <= talovex::kRequestHeadLimit && whole.head().ends_with("\r\n\r\n"));
    Check(bytes.starts_with(whole.head()));
    Check(whole.head().find("\r\n\r\n") + 4 == whole.head().size());
    CheckTarget(talovex::TargetOf(whole.head()));
    WholeAnswer(whole.head(), piece);
  } else if (whole.state() == RequestReader::State::kReading) {
    Check(bytes.size() < talovex::kRequestHeadLimit && talovex::MayBeHttp(bytes));
  }

  // The input as the gallery's page: the same bytes, the script once more.
  Root().Write(Root() / "gallery.html", bytes);
  const std::string page = WholeAnswer("GET / HTTP/1.1\r\n\r\n", piece);
  const std::size_t end = bytes.rfind("</body>");
  const std::size_t at = end == std::string_view::npos ? bytes.size() : end;
  Check(page.size() > bytes.size() && page.starts_with(bytes.substr(0, at)) && page.ends_with(bytes.substr(at)));
  Check(page.substr(at, page.size() - bytes.size()).starts_with("<script>"));
  return 0;
}
