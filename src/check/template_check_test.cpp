#include "check/template_check.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace talovex {
namespace {

// Where the file's first glyph lands depends on where the screen before it
// left the cursor until the file clears the screen or places the cursor
// wherever it stood: a move that runs into both edges does, a move by a
// count or a return to a place never saved does not.
TEST(TemplateStartTest, TheFirstGlyphBeforeAPlaceForTheCursorIsFound) {
  const struct {
    const char* name;
    std::string bytes;
    std::optional<std::size_t> line;
  } kCases[] = {
      {.name = "colour then art", .bytes = "\x1b[0;31mart", .line = 1},
      {.name = "a clear first", .bytes = "\x1b[0m\x1b[2Jart", .line = std::nullopt},
      {.name = "a placement first", .bytes = "\x1b[0m\r\n\x1b[5;9Hart", .line = std::nullopt},
      {.name = "the cursor moved by a count", .bytes = "\x1b[0m\r\n\x1b[3B\x1b[4Cart", .line = 2},
      {.name = "into both edges", .bytes = "\x1b[99A\x1b[99Dart", .line = std::nullopt},
      {.name = "a row erased where the cursor is", .bytes = "\x1b[0m\r\n\r\n\x1b[K", .line = 3},
      {.name = "a place never saved", .bytes = "\x1b[uart", .line = 1},
      {.name = "no glyph at all", .bytes = "\x1b[0m\a", .line = std::nullopt},
      {.name = "art behind a Ctrl-Z only",
       .bytes = "\x1b[0m\x1a"
                "art",
       .line = std::nullopt},
  };
  test::TempDir dir;
  for (const auto& c : kCases) {
    test::WriteFile(dir / "MENU1.ANS", c.bytes);
    EXPECT_EQ(FirstUnplacedLine(dir / "MENU1.ANS"), c.line) << c.name;
  }
}

// The console acts on a bell, a backspace and a tab, so each throws the
// art off where TaloVex draws it: an error, where other bytes below the
// blank are warnings.
TEST(TemplateArtTest, TheConsolesOwnControlsAreErrors) {
  const struct {
    char byte;
    const char* name;
    Severity severity;
  } kCases[] = {
      {.byte = '\a', .name = "(a bell)", .severity = Severity::kError},
      {.byte = '\b', .name = "(a backspace)", .severity = Severity::kError},
      {.byte = '\t', .name = "(a tab)", .severity = Severity::kError},
      {.byte = '\x1e', .name = "TaloVex draws it as a glyph", .severity = Severity::kWarning},
  };
  test::TempDir dir;
  for (const auto& c : kCases) {
    test::WriteFile(dir / "MENU1.ANS", std::string("\x1b[2J\x1b[3;5Hab") + c.byte + "cd");
    ArtScan scan;
    ScreenFileTail tail;
    ASSERT_TRUE(ScanScreenFile(dir / "MENU1.ANS", scan));
    ASSERT_TRUE(ReadScreenFileTail(dir / "MENU1.ANS", tail));
    std::vector<Finding> findings;
    ReportArtProblems(scan, tail, "MENU1.ANS", [&](Finding finding) { findings.push_back(std::move(finding)); });
    ASSERT_EQ(findings.size(), 1u) << c.name;
    EXPECT_EQ(findings[0].severity, c.severity) << FormatFinding(findings[0]);
    EXPECT_EQ(findings[0].where, "row 3, column 7");
    EXPECT_NE(findings[0].message.find(c.name), std::string::npos) << findings[0].message;
  }
}

}  // namespace
}  // namespace talovex
