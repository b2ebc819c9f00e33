// A display file for terminals that speak UTF-8: the same bytes, with each
// code page 437 character in its UTF-8 form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "emu/ansi_grammar.hpp"

namespace talovex {

// Escape sequences, where the console driver's grammar finds them, the
// controls the console acts on (CR, LF, BS, TAB, BEL, ESC) and the BBS's
// @-codes stay byte for byte; every other byte is a character on the PC
// screen and becomes the UTF-8 form of its glyph, so a UTF-8 terminal shows
// what the PC showed. The bytes may come in pieces of
// any size: a sequence cut between two pieces is copied as if whole.
class Utf8Copier {
 public:
  void Copy(std::string_view bytes, std::string& out);

 private:
  SequenceScanner scanner_;
};

std::string Utf8Copy(std::string_view bytes);

}  // namespace talovex
