// The edges where an off-by-one costs a caller something, in one table:
// a source line of exactly 255 characters (read whole, and no finding of
// --check) against one of 256 (cut, and reported); the bytes of an escape
// sequence that arrive slowly, each within the key timeout but all of them
// over it (a serial line, an SSH link); and DOS's case-blind match for every
// letter A to Z, and for no other byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "check/source_check.hpp"
#include "dos/dos_path.hpp"
#include "dos/dos_text.hpp"
#include "emu/keyboard.hpp"
#include "host/key_decoder.hpp"
#include "support/small_bbs.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;
using Ms = KeyDecoder::Time;

// An entry line of exactly `length` characters: the fields after the level
// are not read, so only its length can be wrong.
std::string EntryLine(std::size_t length) {
  std::string line = "R,Read mail,10,";
  line.append(length - line.size(), 'x');
  return line;
}

// How much of a line of `length` characters the program reads, of how much.
std::string LineReadBack(std::size_t length) {
  test::TempDir dir;
  test::WriteFile(dir / "MESSAGE.MNU", "Messages\r\n" + EntryLine(length) + "\r\nnext\r\n");
  DosTextFile file;
  EXPECT_TRUE(file.Open(dir / "MESSAGE.MNU"));
  file.ReadLine();
  std::size_t whole = 0;
  const std::string read = file.ReadLine(kLineLimit, &whole);
  const std::string next = file.ReadLine();
  return std::to_string(read.size()) + " of " + std::to_string(whole) + ", then " + next;
}

// What --check says of the lengths of lines, when a source holds an entry
// line of `length` characters, or the configuration a name line of it.
enum class LongLine { kInASource, kInTheConfiguration };
std::string LongLineFindings(LongLine where, std::size_t length) {
  test::TempDir dir;
  test::WriteSmallBbs(dir.path());
  if (where == LongLine::kInASource) {
    test::WriteFile(dir / "bbs" / "NWORK" / "MESSAGE.MNU", "Messages\r\n" + EntryLine(length) + "\r\n");
  } else {
    // A name that long runs past every title bar too; only the line's
    // length is looked at here.
    std::string name = "Test BBS";
    name.append(length - name.size(), ' ');
    test::WriteFile(dir / "TALOVEX.CFG", "bbs\\\r\n" + name + "\r\n10\r\n20\r\n");
  }
  std::string all;
  for (const Finding& finding : FindSourceProblems(dir.path()))
    if (const std::string line = FormatFinding(finding); line.find(" characters long") != std::string::npos)
      all += line + "\n";
  return all;
}

// The key codes of bytes that arrive at the times given, with the decoder's
// timeout looked at just before each byte and long after the last, as the
// terminal's key loop does.
std::string Decoded(const std::vector<std::pair<std::string, int>>& arrivals) {
  KeyDecoder decoder;
  for (const auto& [bytes, at] : arrivals) {
    decoder.Expire(Ms(at - 1));
    decoder.Feed(bytes, Ms(at));
  }
  decoder.Expire(Ms(arrivals.back().second + 1000));
  std::string codes;
  while (const std::optional<std::uint8_t> code = decoder.Next()) codes += std::to_string(*code) + " ";
  return codes;
}

// The letters whose two cases do not match, and the other bytes that do
// match the byte 32 above or below them (as a fold by bit would make them).
std::string CaseMismatches() {
  std::string wrong;
  for (int c = 1; c < 128; ++c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const char other = static_cast<char>(c ^ 0x20);
    const std::string name(1, static_cast<char>(c));
    if (SameNameIgnoringCase("F" + name + ".ANS", "f" + std::string(1, other) + ".ans") != letter) wrong += name;
  }
  return wrong;
}

// Every letter's file found by its name in the other case, on the disk.
// Windows' own file names are case-blind: there the name asked for is the file.
bool FoundAs(const fs::path& found, const fs::path& stored) {
  return test::kWindows ? fs::equivalent(found, stored) : found.filename() == stored.filename();
}

std::string LettersNotFound() {
  test::TempDir dir;
  std::string missing;
  for (char c = 'a'; c <= 'z'; ++c) {
    test::WriteFile(dir / (std::string(1, c) + "menu.ans"), "");
    test::WriteFile(dir / (std::string(1, static_cast<char>(c - 'a' + 'A')) + "MENU2.ANS"), "");
  }
  for (char c = 'a'; c <= 'z'; ++c) {
    const std::string upper(1, static_cast<char>(c - 'a' + 'A'));
    if (!FoundAs(FindExisting(dir / (upper + "MENU.ANS")), dir / (std::string(1, c) + "menu.ans"))) missing += upper;
    if (!FoundAs(FindExisting(dir / (std::string(1, c) + "menu2.ans")), dir / (upper + "MENU2.ANS"))) missing += c;
  }
  return missing;
}

struct Edge {
  const char* name;
  std::function<std::string()> actual;
  std::string expected;
};

const std::string kUpArrow = "0 " + std::to_string(scan::kUp) + " ";

const Edge kEdges[] = {
    {.name = "SourceLineOf254", .actual = [] { return LineReadBack(254); }, .expected = "254 of 254, then next"},
    {.name = "SourceLineOf255", .actual = [] { return LineReadBack(255); }, .expected = "255 of 255, then next"},
    {.name = "SourceLineOf256", .actual = [] { return LineReadBack(256); }, .expected = "255 of 256, then next"},
    {.name = "CheckPassesASourceLineOf255",
     .actual = [] { return LongLineFindings(LongLine::kInASource, 255); },
     .expected = ""},
    {.name = "CheckReportsASourceLineOf256",
     .actual = [] { return LongLineFindings(LongLine::kInASource, 256); },
     // In the system's separator, as every path of a finding.
     .expected = std::string(test::kWindows ? "bbs\\NWORK\\" : "bbs/NWORK/") +
                 "MESSAGE.MNU:2: error: the line is 256 characters long: only its first 255 are read, and the rest is "
                 "lost; shorten it to 255\n"},
    {.name = "CheckPassesAConfigurationLineOf255",
     .actual = [] { return LongLineFindings(LongLine::kInTheConfiguration, 255); },
     .expected = ""},
    {.name = "CheckReportsAConfigurationLineOf256",
     .actual = [] { return LongLineFindings(LongLine::kInTheConfiguration, 256); },
     .expected = "TALOVEX.CFG:2: error: the line is 256 characters long: only its first 255 are read, and the rest is "
                 "lost; shorten it to 255\n"},
    {.name = "ArrowAtOnce",
     .actual =
         [] {
           return Decoded({{"\x1b[A", 0}});
         },
     .expected = kUpArrow},
    {.name = "ArrowByteByByteEachWithinTheTimeout",
     .actual =
         [] {
           return Decoded({{"\x1b", 0}, {"[", 45}, {"A", 90}});
         },
     .expected = kUpArrow},
    {.name = "HomeByteByByteEachWithinTheTimeout",
     .actual =
         [] {
           return Decoded({{"\x1b", 0}, {"[", 49}, {"1", 98}, {"~", 147}});
         },
     .expected = "0 " + std::to_string(scan::kHome) + " "},
    {.name = "EscapeThenAPauseAsLongAsTheTimeout",
     .actual =
         [] {
           return Decoded({{"\x1b", 0}, {"[A", 50}});
         },
     .expected = "27 91 65 "},
    {.name = "CaseFoldsTheLettersAndNothingElse", .actual = CaseMismatches, .expected = ""},
    {.name = "EveryLetterFoundInTheOtherCase", .actual = LettersNotFound, .expected = ""},
};

void PrintTo(const Edge& edge, std::ostream* out) { *out << edge.name; }

class Edges : public ::testing::TestWithParam<Edge> {};

TEST_P(Edges, HoldExactly) { EXPECT_EQ(GetParam().actual(), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, Edges, ::testing::ValuesIn(kEdges),
                         [](const ::testing::TestParamInfo<Edge>& edge) { return std::string(edge.param.name); });

}  // namespace
}  // namespace talovex
