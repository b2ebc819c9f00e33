#include "emu/screen_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "emu/ansi_driver.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

// The screen the console driver draws from the bytes, on a blank screen.
Screen Drawn(std::string_view bytes) {
  Screen screen;
  AnsiDriver driver;
  SilentSink sink;
  driver.Feed(screen, bytes, sink);
  return screen;
}

std::string WithoutLineEnds(std::string text) {
  std::erase(text, '\r');
  std::erase(text, '\n');
  return text;
}

Screen Busy() {
  Screen screen;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col)
      screen.At(col, row) = Cell{static_cast<std::uint8_t>(0x80 + (col * 7 + row) % 0x7F),
                                 static_cast<std::uint8_t>((col + 3 * row) % 0x80)};
  screen.At(kColumns - 1, kRows - 1) = Cell{' ', Attribute(kYellow, kBlue)};
  return screen;
}

// Blinking runs that start and stop, the corner among them: only a reset
// ends a blink.
Screen Blinking() {
  Screen screen = Busy();
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col)
      if ((col / 3 + row) % 2 == 1) screen.At(col, row).attr |= kBlinkBit;
  return screen;
}

// With its line ends dropped, as the program reads the file, the picture is
// the screen's, cell for cell; every line places the cursor before it draws
// (so a viewer that follows the line ends draws alike) and holds at most 255
// bytes; no byte is below the blank but ESC, CR and LF.
TEST(ScreenFile, DrawsTheScreenAndPlacesEveryLine) {
  const struct {
    const char* name;
    Screen screen;
  } kCases[] = {
      {.name = "blank", .screen = Screen{}},
      {.name = "every cell another glyph and colour", .screen = Busy()},
      {.name = "blinking cells", .screen = Blinking()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string file = EncodeScreenFile(c.screen, {.sauce = {.title = "t"}});
    const std::string text = file.substr(0, file.find(kEndOfText));
    EXPECT_TRUE(Drawn(WithoutLineEnds(text)).cells == c.screen.cells);
    for (const char ch : text)
      EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 || ch == '\x1b' || ch == '\r' || ch == '\n') << int{ch};
    std::size_t line_start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", line_start)) {
      EXPECT_LE(end - line_start, 255u);
      const std::string_view line = std::string_view(text).substr(line_start, end - line_start);
      EXPECT_TRUE(line.starts_with("\x1b[") && line.find_first_of("HJm") != std::string_view::npos) << line;
      line_start = end + 2;
    }
  }
}

// The bottom right cell is never written (a glyph there would scroll): one
// that holds a glyph gives the file a blank one gives, so the file
// normalised again is the same.
TEST(ScreenFile, AGlyphInTheLastCellIsLeftOutAsABlankIs) {
  Screen with_glyph;
  with_glyph.At(kColumns - 1, kRows - 1) = Cell{'x', kDefaultAttribute};
  const std::string file = EncodeScreenFile(with_glyph, {.sauce = {.title = "t"}});
  EXPECT_EQ(test::Visible(file), test::Visible(EncodeScreenFile(Screen{}, {.sauce = {.title = "t"}})));
}

TEST(ScreenFile, RefusesAControlGlyph) {
  Screen screen;
  screen.At(6, 2) = Cell{0x07, Attribute(kWhite, kBlue)};
  try {
    EncodeScreenFile(screen, {});
    ADD_FAILURE() << "a bell written as a glyph";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find("column 7, row 3"), std::string::npos) << error.what();
  }
}

// A record read back gives what was written, the comment block included,
// and where the text ends; a tail without one, or with a comment count the
// file does not hold, is told as such.
TEST(Sauce, ReadsBackWhatIsWritten) {
  const Sauce sauce{.title = "Harbour at night",
                    .author = "Jo",
                    .group = "Blocktronics",
                    .date = "19960412",
                    .rows = 24,
                    .flags = 0x13,
                    .font = "IBM VGA",
                    .comments = std::string(64, 'a') + std::string(64, 'b')};
  const std::string text = "\x1b[2Jart";
  const std::string file = text + kEndOfText + EncodeSauce(sauce, text.size());
  const std::optional<SauceTail> tail = DecodeSauce(file, file.size());
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->sauce, sauce);
  EXPECT_EQ(tail->start, text.size() + 1);
  EXPECT_EQ(tail->text_size, text.size());
  EXPECT_EQ(file.substr(text.size() + 1, 5), "COMNT");

  EXPECT_FALSE(DecodeSauce(std::string(200, 'x'), 200));
  EXPECT_FALSE(DecodeSauce("SAUCE00", 7));
  std::string other_version = EncodeSauce({.title = "t"}, 0);
  other_version.replace(5, 2, "99");  // the signature is SAUCE00 whole
  EXPECT_FALSE(DecodeSauce(other_version, other_version.size()));
  std::string claims = EncodeSauce({.title = "t"}, 3);
  claims[104] = 9;  // nine comment lines, none there
  const std::optional<SauceTail> bare = DecodeSauce("abc" + claims, 3 + claims.size());
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->start, 3u);
  EXPECT_EQ(bare->sauce.comments, "");
}

}  // namespace
}  // namespace talovex
