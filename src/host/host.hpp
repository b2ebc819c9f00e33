// What the console needs of the world around it: somewhere to show the
// screen and somewhere keys come from. Streams, terminals and in-memory hosts
// for tests implement these.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "emu/screen.hpp"

namespace talovex {

class HostKeys;

class HostDisplay {
 public:
  virtual ~HostDisplay() = default;
  // The console byte stream, exactly as the program wrote it.
  virtual void Output(std::span<const std::uint8_t> bytes) = 0;
  // False for a display that drops the stream unseen (a terminal shows the
  // cells, /dev/null keeps nothing): the console then neither puts the
  // stream together nor hands it over.
  virtual bool KeepsStream() const { return true; }
  // A BEL reached the driver.
  virtual void Bell() {}
  // The screen has changed; a host may show it now or later.
  virtual void Changed(const Screen&) {}
  // The program is about to wait for a key or to stop: show everything now.
  virtual void Present(const Screen&) = 0;
  // From here on the screen is the program's alone (interactive mode, the
  // pager): a terminal shows it apart from the shell's text, and one too
  // small for it says so first and waits for Enter from `keys`. False when
  // Ctrl-C or the input's end came instead.
  virtual bool UseWholeScreen(HostKeys& /*keys*/) { return true; }
};

class HostKeys {
 public:
  virtual ~HostKeys() = default;
  // A key code if one is waiting, without blocking.
  virtual std::optional<std::uint8_t> Poll() = 0;
  // Blocks for the next key code; nothing when the input has ended.
  virtual std::optional<std::uint8_t> Wait() = 0;
};

}  // namespace talovex
