// The workbench's gallery over HTTP, on the telnet server's own port: a
// client that opens with "GET " is a browser. Files are served from one
// folder only, read-only; a page of HTML polls the build count and reloads
// itself, where it stands, when a new build is done. An answer is read from
// its file as the client takes it, so a slow reader holds a piece of a
// file, never the whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace talovex {

// Whether a connection's first bytes are (or may still become) an HTTP
// request rather than a telnet client's.
bool MayBeHttp(std::string_view first);

// The request's head is longer than this: it is refused.
inline constexpr std::size_t kRequestHeadLimit = 8 * 1024;
// A file larger than this is not served.
inline constexpr std::uintmax_t kServedFileLimit = 32u << 20;

// A request's head, read in pieces as they come, up to its blank line.
class RequestReader {
 public:
  enum class State : std::uint8_t { kReading, kWhole, kRefused };

  // Bytes after the blank line are not read.
  State Feed(std::string_view bytes);
  State state() const { return state_; }
  // Up to and with the blank line, once whole.
  std::string_view head() const { return head_; }

 private:
  std::string head_;
  State state_ = State::kReading;
};

// What a request's head asks for: a file of the folder (its path in the
// folder, never one that leaves it), the count of builds, or nothing the
// view has.
struct WebTarget {
  enum class Kind : std::uint8_t { kFile, kBuilds, kNotFound, kNotAllowed };
  Kind kind = Kind::kNotFound;
  std::string file;  // for kFile: "gallery.html", "gallery_files/level-10.html"
};
WebTarget TargetOf(std::string_view head);

// The answer to one request, given out piece by piece.
class WebAnswer {
 public:
  // The answer to the request head (up to its blank line): a file of
  // `root`, "/" its gallery.html, or "/build" the number of builds done.
  WebAnswer(std::string_view head, const std::filesystem::path& root, unsigned builds);
  ~WebAnswer();
  WebAnswer(const WebAnswer&) = delete;
  WebAnswer& operator=(const WebAnswer&) = delete;

  // Appends up to `room` further bytes of the answer to `out` and says how
  // many; 0 once all are given (or the file could not be read on: the
  // client sees the answer shorter than its length said).
  std::size_t Fill(std::string& out, std::size_t room);
  bool Done() const { return at_ == pieces_.size(); }

 private:
  // A text of its own, or the bytes [from, to) of the file.
  struct Piece {
    std::string text;
    std::uint64_t from = 0;
    std::uint64_t to = 0;
  };

  void Answer(std::string_view status, std::string_view type, std::string_view body);
  bool AnswerWithFile(const std::filesystem::path& path, std::string_view type);

  int fd_ = -1;
  std::vector<Piece> pieces_;
  std::size_t at_ = 0;        // the piece being given
  std::uint64_t within_ = 0;  // bytes of it given
};

}  // namespace talovex
