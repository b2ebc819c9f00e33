// The colour changes of a display file rewritten for the terminals of
// today. A BBS terminal, as the PC's console, shows a foreground bright
// while the bold attribute is on (ESC[1;34m is light blue); many terminals
// that speak UTF-8 draw bold in a heavier or a dimmer face of the same colour
// instead. Here a foreground shown while bold is on is named by its bright
// number as well (ESC[1;94m), which every terminal draws bright, with or
// without the bold. Other sequences and the text pass byte for byte; the
// bytes may come in pieces of any size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talovex {

class BrightForegrounds {
 public:
  void Copy(std::string_view bytes, std::string& out);

 private:
  enum class Within : std::uint8_t { Text, Escape, Sequence, Foreign, QuotedString };

  // A whole "ESC [ digits and semicolons m" with the colours it leaves.
  void Rewrite(std::string_view parameters, std::string& out);

  Within within_ = Within::Text;
  std::string sequence_;  // the parameters of a colour change being read
  bool bold_ = false;
  int foreground_ = -1;        // ANSI 0-7; -1 the terminal's own, -2 one of 256 or more
  bool shown_bright_ = false;  // the terminal shows the foreground by its bright number now
};

}  // namespace talovex
