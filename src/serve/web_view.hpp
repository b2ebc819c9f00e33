// The workbench's gallery over HTTP, on the telnet server's own port: a
// client that opens with "GET " is a browser. Files are served from one
// folder only, read-only; a page of HTML polls the build count and reloads
// itself, where it stands, when a new build is done.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace talovex {

// Whether a connection's first bytes are (or may still become) an HTTP
// request rather than a telnet client's.
bool MayBeHttp(std::string_view first);

// The request's head is longer than this: it is refused.
inline constexpr std::size_t kRequestHeadLimit = 8 * 1024;
// A file larger than this is not served.
inline constexpr std::uintmax_t kServedFileLimit = 32u << 20;

// The whole response to the request head (up to its blank line): a file of
// `root`, "/" its gallery.html, or "/build" the number of builds done.
std::string WebResponse(std::string_view head, const std::filesystem::path& root, unsigned builds);

}  // namespace talovex
