#include "emu/utf8_copy.hpp"

#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace talovex {
namespace {

struct Utf8Case {
  std::string name;
  std::string in;
  std::string out;
};

class Utf8CopyTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8CopyTest, SameSequencesCharactersInUtf8) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(test::Visible(Utf8Copy(c.in)), test::Visible(c.out));
  // A byte at a time: the same copy.
  Utf8Copier copier;
  std::string piecewise;
  for (const char ch : c.in) copier.Copy(std::string_view(&ch, 1), piecewise);
  EXPECT_EQ(test::Visible(piecewise), test::Visible(c.out));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8CopyTest,
    ::testing::Values(
        Utf8Case{"Ascii", "@MOREON@\r\nHello", "@MOREON@\r\nHello"},
        Utf8Case{"BoxAndBlocks", "\xDA\xC4\xBF\xB0\xDB", "\u250C\u2500\u2510\u2591\u2588"},
        Utf8Case{"SequencesStay", "\x1b[1;33;44m\xDB\x1b[21;1H\x1b[0m", "\x1b[1;33;44m\u2588\x1b[21;1H\x1b[0m"},
        // The controls the console acts on stay; other low codes are glyphs
        // on the PC screen, as in a menu cell.
        Utf8Case{"ConsoleControlsStay", "\r\n\b\t\a", "\r\n\b\t\a"},
        Utf8Case{"LowCodesAreGlyphs", std::string("\x01\x03\x1A\x7F\x00", 5), "\u263A\u2665\u2192\u2302 "},
        Utf8Case{"HighCodes", "\x80\xE1\xFF", "\u00C7\u00DF\u00A0"},
        // A key reassignment's quoted string is part of its sequence.
        Utf8Case{"QuotedSequence", "\x1b[0;68;\"\xDB\";13p\xDB", "\x1b[0;68;\"\xDB\";13p\u2588"},
        // A byte that cannot be in a sequence ends it, and is a character.
        Utf8Case{"BrokenSequence", "\x1b[1;\xDBX", "\x1b[1;\u2588X"}, Utf8Case{"LoneEscape", "\x1bX", "\x1bX"},
        // An unclosed quote ends its sequence where the console ends it: the
        // byte past the limit is the sequence's last, and text follows.
        Utf8Case{"UnclosedQuoteEndsAsOnTheConsole",
                 "\x1b[\"" + std::string(SequenceScanner::kMaxQuotedBytes, '\xDB') + "X\xDB",
                 "\x1b[\"" + std::string(SequenceScanner::kMaxQuotedBytes, '\xDB') + "X\u2588"}),
    [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace talovex
