// The console applies its own colour and cursor sequences to the screen
// directly; the screen must end up exactly as the driver would leave it
// reading the same bytes.
#include <gtest/gtest.h>

#include <functional>

#include "console/console.hpp"
#include "support/memory_host.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

class NullSink : public DriverSink {
 public:
  void Reply(std::string_view) override {}
  void Bell() override {}
};

void ExpectSameAsDriver(const std::function<void(Console&)>& operations, const std::string& what) {
  MemoryDisplay display;
  ScriptedKeys keys;
  Console console(display, keys, [] {});
  operations(console);
  console.Write("x");  // shows the attribute in force

  Screen parsed;
  AnsiDriver driver;
  NullSink sink;
  driver.Feed(parsed, display.bytes(), sink);
  const Screen& direct = console.screen();
  EXPECT_EQ(direct.column, parsed.column) << what;
  EXPECT_EQ(direct.row, parsed.row) << what;
  for (int r = 0; r < kRows; ++r) {
    EXPECT_EQ(direct.RowText(r), parsed.RowText(r)) << what << " row " << r;
    EXPECT_EQ(direct.RowAttributes(r), parsed.RowAttributes(r)) << what << " row " << r;
  }
}

TEST(ConsoleDirect, EveryColourPairAfterEveryBackground) {
  for (int before = 0; before < 8; ++before)
    for (int fg : {0, 7, 8, 15, 16, 127, 128, 135, 136, 143, 144, 255})
      for (int bg = 0; bg <= 8; ++bg)
        ExpectSameAsDriver(
            [&](Console& c) {
              c.SetBackground(static_cast<std::uint8_t>(before));
              c.SetColors(static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg));
            },
            "before " + std::to_string(before) + " fg " + std::to_string(fg) + " bg " + std::to_string(bg));
  for (int fg = 0; fg < 16; ++fg)
    ExpectSameAsDriver([&](Console& c) { c.SetForeground(static_cast<std::uint8_t>(fg)); }, "fg " + std::to_string(fg));
}

TEST(ConsoleDirect, CursorEverywhere) {
  for (int row = 0; row <= 26; ++row)
    for (int col : {0, 1, 9, 10, 79, 80, 81})
      ExpectSameAsDriver(
          [&](Console& c) {
            c.MoveCursor(40, 12);
            c.MoveCursor(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row));
          },
          "col " + std::to_string(col) + " row " + std::to_string(row));
}

TEST(ConsoleDirect, SequenceLeftOpenByFreeTextIsContinued) {
  const struct {
    const char* name;
    std::function<void(Console&)> run;
  } cases[] = {
      {"open CSI then cursor",
       [](Console& c) {
         c.Write("\x1b[");
         c.MoveCursor(5, 5);
       }},
      {"open parameters then colours",
       [](Console& c) {
         c.Write("\x1b[1;");
         c.SetColors(14, 1);
       }},
      {"lone ESC then cursor",
       [](Console& c) {
         c.Write("\x1b");
         c.MoveCursor(20, 3);
       }},
      {"open quote then colours",
       [](Console& c) {
         c.Write("\x1b[0;\"ab");
         c.SetColors(12, 4);
       }},
      {"text wrapping at the end of a row",
       [](Console& c) {
         c.MoveCursor(79, 2);
         c.Write("abc");
         c.SetColors(10, 2);
       }},
  };
  for (const auto& c : cases) ExpectSameAsDriver(c.run, c.name);
}

}  // namespace
}  // namespace talovex
