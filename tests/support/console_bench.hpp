// A console over memory, for the tests of the console and of what is drawn
// with it: the keys a test scripts, the display that keeps the bytes and the
// screen, and the delays counted instead of waited.
#pragma once

#include <string_view>

#include "console/console.hpp"
#include "support/memory_host.hpp"

namespace talovex::test {

struct ConsoleBench {
  explicit ConsoleBench(std::string_view script = {}, std::string_view typed = {}) : keys(script, typed) {}
  MemoryDisplay display;
  ScriptedKeys keys;
  int delays = 0;
  Console console{display, keys, [this] { ++delays; }};
};

}  // namespace talovex::test
