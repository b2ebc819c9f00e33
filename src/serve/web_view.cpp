#include "serve/web_view.hpp"

#include <unistd.h>

#include "dos/read_only_file.hpp"

namespace talovex {
namespace {

constexpr std::string_view kGet = "GET ";

// Polls the build count and reloads the page when it changes; the browser
// keeps the place on the page.
constexpr std::string_view kReloadScript =
    "<script>(function () { var seen = null; setInterval(function () {"
    " fetch('/build', {cache: 'no-store'}).then(function (r) { return r.text(); }).then(function (n) {"
    " if (seen !== null && n !== seen) location.reload(); seen = n; }).catch(function () {}); }, 500); })();"
    "</script>\n";

std::string Response(std::string_view status, std::string_view type, std::string_view body) {
  return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: " + std::string(type) +
         "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + std::string(body);
}

std::string NotFound() { return Response("404 Not Found", "text/plain", "not found\n"); }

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

bool ReadWhole(const std::filesystem::path& path, std::string& bytes) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kServedFileLimit) return false;
  const int fd = OpenReadOnly(path);
  if (fd < 0) return false;
  char buffer[64 * 1024];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > kServedFileLimit) break;
  }
  ::close(fd);
  return bytes.size() <= kServedFileLimit;
}

}  // namespace

bool MayBeHttp(std::string_view first) {
  return first.substr(0, kGet.size()) == kGet.substr(0, std::min(first.size(), kGet.size()));
}

std::string WebResponse(std::string_view head, const std::filesystem::path& root, unsigned builds) {
  if (!head.starts_with(kGet)) return Response("405 Method Not Allowed", "text/plain", "GET only\n");
  std::string_view target = head.substr(kGet.size());
  target = target.substr(0, target.find(' '));
  target = target.substr(0, target.find_first_of("?#"));
  if (target == "/build") return Response("200 OK", "text/plain", std::to_string(builds));
  if (target == "/") target = "/gallery.html";
  if (!target.starts_with('/') || !SafePath(target.substr(1))) return NotFound();
  std::string body;
  if (!ReadWhole(root / target.substr(1), body)) return NotFound();
  if (target.ends_with(".html")) {
    const std::size_t end = body.rfind("</body>");
    body.insert(end == std::string::npos ? body.size() : end, kReloadScript);
  }
  return Response("200 OK", TypeOf(target), body);
}

}  // namespace talovex
