// The caller's view on a telnet server: every call a CallerView behind a
// telnet codec, all calls served by one poll loop. The server holds no file
// open and writes none, so a signal may end it at any moment: the calls'
// sockets close with the process.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "serve/caller.hpp"

namespace talovex {

struct ServeOptions {
  std::string address = "127.0.0.1";  // only this machine, unless told
  std::string port;
  // The modem's pace in bits a second (ten bits a byte); 0 sends at once.
  long baud = 0;
  // A call with no key for this long once its screen was sent, or whose
  // client takes nothing for this long, is ended; one held at its bound
  // then is dropped with a line on standard error.
  int idle_seconds = 300;
  std::size_t max_callers = 64;
  // With the workbench: the folder of its gallery, served to a browser on
  // the same port, and the count of its builds, which the gallery's pages
  // poll to reload themselves.
  std::optional<std::filesystem::path> web_root;
  const std::atomic<unsigned>* builds = nullptr;
};

// "[ADDR:]PORT", ADDR an IPv4 address, a host name or an IPv6 address in
// brackets; false when it is none.
bool ParseServeAddress(std::string_view text, ServeOptions& options);

// Serves until a signal ends the process. The line "serving ADDR:PORT" on
// standard output tells where, once the socket listens (the port chosen by
// the system for port 0).
[[noreturn]] void Serve(const CallerBoard& board, const ServeOptions& options);

}  // namespace talovex
