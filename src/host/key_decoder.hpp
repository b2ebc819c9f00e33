// Keys from a terminal in the form DOS gives them: a character code, or 0
// followed by the PC scan code for a key without one (arrows, Home, F1, ...).
// Pure: it is given the bytes and the time they came at, and never reads a
// clock or a file itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "emu/keyboard.hpp"

namespace talovex {

class KeyDecoder {
 public:
  // Time since any fixed origin.
  using Time = std::chrono::milliseconds;
  // An ESC with nothing after it for this long is the Escape key itself.
  static constexpr Time kEscapeTimeout{50};

  void Feed(std::span<const std::uint8_t> bytes, Time now);
  void Feed(std::string_view bytes, Time now) {
    Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, now);
  }
  // Settles a sequence left unfinished since kEscapeTimeout before now.
  void Expire(Time now);
  // When an unfinished sequence will be settled, if there is one.
  std::optional<Time> Deadline() const;

  // The next key code, if one is ready.
  std::optional<std::uint8_t> Next();
  bool ready() const { return !codes_.empty(); }

 private:
  enum class State : std::uint8_t { kGround, kEscape, kCsi, kSs3, kLinuxFunction };
  // Longest parameter text kept; a longer sequence is no key.
  static constexpr std::size_t kMaxParameters = 16;

  void Byte(std::uint8_t b, Time now);
  void Ground(std::uint8_t b, Time now);
  void Sequence(std::uint8_t b, Time now);
  void Finish(std::uint8_t final_byte);
  void Abandon(std::uint8_t b, Time now);
  void Key(std::uint8_t scan_code);

  State state_ = State::kGround;
  std::string parameters_;
  bool overlong_ = false;
  Time last_byte_{};
  std::optional<Time> last_cr_;  // a LF right after a CR is part of the same Enter
  std::deque<std::uint8_t> codes_;
};

}  // namespace talovex
