#include "base/printable.hpp"

#include <gtest/gtest.h>

#include <string>

namespace talovex {
namespace {

TEST(Printable, ControlBytesAreShownAndTextStays) {
  const struct {
    std::string text;
    std::string shown;
  } rows[] = {
      {"MAIN10.ANS", "MAIN10.ANS"},
      {"1\x1b]0;owned\a", "1\\x1B]0;owned\\x07"},
      {std::string("a\0b\tc\r\n\x7f", 8), "a\\x00b\\x09c\\x0D\\x0A\\x7F"},
      // UTF-8 and code page 437 bytes are text; an 8-bit CSI is not.
      {"caf\xC3\xA9 \xE2\x94\x80 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x94\x80 \xF0\x9F\x98\x80"},
      {"\xC4\xB3\xDB\xB0", "\xC4\xB3\xDB\xB0"},
      {"\x9B"
       "31m",
       "\\x9B31m"},
      {"\x81\xA0\xFF", "\\x81\xA0\xFF"},
      // The C1 controls written in UTF-8 (U+009B, U+0085) are controls too.
      {"\xC2\x9B"
       "2J \xC2\x85 \xC2\xA0",
       "\\xC2\\x9B2J \\xC2\\x85 \xC2\xA0"},
      // The marks that turn the text's direction: a name would read reversed.
      {"evil\xE2\x80\xAEtxt.exe", "evil\\xE2\\x80\\xAEtxt.exe"},
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD",
       "\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD"},
      {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
       "\\xE2\\x81\\xA6\\xE2\\x81\\xA7\\xE2\\x81\\xA8\\xE2\\x81\\xA9"},
      {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xD8\\x9C"},
      // Their neighbours are text: U+200D, U+2010, U+202F, U+2065, U+206A, U+061B.
      {"\xE2\x80\x8D\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xD8\x9B",
       "\xE2\x80\x8D\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xD8\x9B"},
      // Broken or overlong UTF-8 is bytes, each judged alone.
      {"\xC2", "\xC2"},
      {"\xC0\x9B", "\xC0\\x9B"},
      {"\xE0\x82\x9B", "\xE0\\x82\\x9B"},
  };
  for (const auto& row : rows) EXPECT_EQ(Printable(row.text), row.shown) << row.shown;
}

}  // namespace
}  // namespace talovex
