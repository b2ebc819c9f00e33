#include "serve/web_view.hpp"

#include <algorithm>
#include <optional>

#include "dos/read_only_file.hpp"
#include "os/files.hpp"
#include "os/interrupted.hpp"

namespace talovex {
namespace {

constexpr std::string_view kGet = "GET ";
constexpr std::string_view kBlankLine = "\r\n\r\n";
constexpr std::string_view kBodyEnd = "</body>";
constexpr std::size_t kScanSize = 64 * 1024;

// Polls the build count and reloads the page when it changes; the browser
// keeps the place on the page.
constexpr std::string_view kReloadScript =
    "<script>(function () { var seen = null; setInterval(function () {"
    " fetch('/build', {cache: 'no-store'}).then(function (r) { return r.text(); }).then(function (n) {"
    " if (seen !== null && n !== seen) location.reload(); seen = n; }).catch(function () {}); }, 500); })();"
    "</script>\n";

std::string Head(std::string_view status, std::string_view type, std::uint64_t length) {
  return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: " + std::string(type) +
         "\r\nContent-Length: " + std::to_string(length) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
}

std::string_view TypeOf(std::string_view path) {
  if (path.ends_with(".html")) return "text/html; charset=utf-8";
  if (path.ends_with(".png")) return "image/png";
  if (path.ends_with(".css")) return "text/css";
  if (path.ends_with(".js")) return "text/javascript";
  if (path.ends_with(".utf8ans") || path.ends_with(".txt")) return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

// A path of the folder's own: letters, digits and ". _ - /", no part that
// starts with a dot (so no ".."), no empty part.
bool SafePath(std::string_view path) {
  if (path.empty() || path.size() > 512) return false;
  bool part_start = true;
  for (const char ch : path) {
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                       ch == '-' || ch == '.' || ch == '/';
    if (!plain || (part_start && (ch == '.' || ch == '/'))) return false;
    part_start = ch == '/';
  }
  return !part_start;
}

std::ptrdiff_t ReadAt(int fd, char* into, std::size_t size, std::uint64_t at) {
  return RetryInterrupted([&] { return os::ReadAt(fd, into, size, at); });
}

// Where the last "</body>" of the file's `size` bytes starts, or `size`;
// the file is read a piece at a time.
std::uint64_t BodyEndOf(int fd, std::uint64_t size) {
  std::string piece(kScanSize + kBodyEnd.size(), '\0');
  std::uint64_t found = size;
  std::size_t kept = 0;  // the end of the piece before, where a "</body>" may begin
  for (std::uint64_t at = 0; at < size;) {
    const std::ptrdiff_t got = ReadAt(fd, piece.data() + kept, kScanSize, at);
    if (got <= 0) break;
    const std::string_view seen(piece.data(), kept + static_cast<std::size_t>(got));
    if (const std::size_t end = seen.rfind(kBodyEnd); end != std::string_view::npos) found = at - kept + end;
    at += static_cast<std::uint64_t>(got);
    kept = std::min(seen.size(), kBodyEnd.size() - 1);
    std::copy(seen.end() - static_cast<std::ptrdiff_t>(kept), seen.end(), piece.begin());
  }
  return found;
}

}  // namespace

bool MayBeHttp(std::string_view first) {
  return first.substr(0, kGet.size()) == kGet.substr(0, std::min(first.size(), kGet.size()));
}

RequestReader::State RequestReader::Feed(std::string_view bytes) {
  if (state_ != State::kReading) return state_;
  // The blank line may have begun in the bytes of before.
  const std::size_t look_from = head_.size() - std::min(head_.size(), kBlankLine.size() - 1);
  head_.append(bytes.substr(0, kRequestHeadLimit - std::min(kRequestHeadLimit, head_.size())));
  if (!MayBeHttp(head_)) {
    state_ = State::kRefused;
  } else if (const std::size_t blank = head_.find(kBlankLine, look_from); blank != std::string::npos) {
    head_.resize(blank + kBlankLine.size());
    state_ = State::kWhole;
  } else if (head_.size() >= kRequestHeadLimit) {
    state_ = State::kRefused;
  }
  return state_;
}

WebTarget TargetOf(std::string_view head) {
  if (!head.starts_with(kGet)) return {.kind = WebTarget::Kind::kNotAllowed, .file = {}};
  std::string_view target = head.substr(kGet.size());
  target = target.substr(0, target.find_first_of(" \r\n"));
  target = target.substr(0, target.find_first_of("?#"));
  if (target == "/build") return {.kind = WebTarget::Kind::kBuilds, .file = {}};
  if (target == "/") target = "/gallery.html";
  if (!target.starts_with('/') || !SafePath(target.substr(1))) return {};
  return {.kind = WebTarget::Kind::kFile, .file = std::string(target.substr(1))};
}

WebAnswer::WebAnswer(std::string_view head, const std::filesystem::path& root, unsigned builds) {
  const WebTarget target = TargetOf(head);
  switch (target.kind) {
    case WebTarget::Kind::kNotAllowed: Answer("405 Method Not Allowed", "text/plain", "GET only\n"); return;
    case WebTarget::Kind::kBuilds: Answer("200 OK", "text/plain", std::to_string(builds)); return;
    case WebTarget::Kind::kNotFound: break;
    case WebTarget::Kind::kFile:
      if (AnswerWithFile(root / target.file, TypeOf(target.file))) return;
      break;
  }
  Answer("404 Not Found", "text/plain", "not found\n");
}

WebAnswer::~WebAnswer() {
  if (fd_ >= 0) os::Close(fd_);
}

void WebAnswer::Answer(std::string_view status, std::string_view type, std::string_view body) {
  pieces_.push_back({.text = Head(status, type, body.size()) + std::string(body), .from = 0, .to = 0});
}

bool WebAnswer::AnswerWithFile(const std::filesystem::path& path, std::string_view type) {
  fd_ = OpenReadOnly(path, kServedFileLimit);
  if (fd_ < 0) return false;
  const std::optional<std::uint64_t> found = os::SizeOfOpen(fd_);
  if (!found) return false;
  const std::uint64_t size = *found;
  if (!type.starts_with("text/html")) {
    pieces_.push_back({.text = Head("200 OK", type, size), .from = 0, .to = 0});
    pieces_.push_back({.text = {}, .from = 0, .to = size});
    return true;
  }
  const std::uint64_t body_end = BodyEndOf(fd_, size);
  pieces_.push_back({.text = Head("200 OK", type, size + kReloadScript.size()), .from = 0, .to = 0});
  pieces_.push_back({.text = {}, .from = 0, .to = body_end});
  pieces_.push_back({.text = std::string(kReloadScript), .from = 0, .to = 0});
  pieces_.push_back({.text = {}, .from = body_end, .to = size});
  return true;
}

std::size_t WebAnswer::Fill(std::string& out, std::size_t room) {
  std::size_t given = 0;
  while (given < room && !Done()) {
    const Piece& piece = pieces_[at_];
    const std::uint64_t length = piece.text.empty() ? piece.to - piece.from : piece.text.size();
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(length - within_, room - given));
    if (!piece.text.empty()) {
      out.append(piece.text, static_cast<std::size_t>(within_), take);
    } else if (take > 0) {
      const std::size_t before = out.size();
      out.resize(before + take);
      const std::ptrdiff_t got = ReadAt(fd_, out.data() + before, take, piece.from + within_);
      out.resize(before + static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0)));
      if (got <= 0) {
        // The file became shorter under the answer: it ends here.
        at_ = pieces_.size();
        return given;
      }
      given += static_cast<std::size_t>(got);
      within_ += static_cast<std::uint64_t>(got);
      continue;
    }
    given += take;
    within_ += take;
    if (within_ == length) {
      ++at_;
      within_ = 0;
    }
  }
  return given;
}

}  // namespace talovex
