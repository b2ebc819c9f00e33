/*
 * Feeds two tables of cases to SplitMenuLine and ParseLevelNumber and compares each result with
 * its row. A row of the first table holds a raw line, its layout and the key, description and
 * level that must come back; a row of the second holds a text and its 16-bit value. Each table
 * drives one parameterised fixture, and the row's name ends the test's name, so a failure points
 * straight at its row. Together the rows pin down the cut lengths, the comma counting of the
 * layouts and the wrapping of levels.
 */
#include "menus/menu_line.hpp"

#include <gtest/gtest.h>

#include <string>

namespace talovex {
namespace {

// The layout and line go in; the three fields after them are what must come out. The texts are
// std::string so that rows can be joined from k100 and k80.
struct SplitCase {
  const char* name;
  LineLayout layout;
  std::string line;
  std::string key;
  std::string description;
  std::int16_t level;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SplitCase. Without it a failure would print the row as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitMenuLineTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitMenuLineTable, Fields) {
  const SplitCase& c = GetParam();
  const MenuItem item = SplitMenuLine(c.line, c.layout);
  EXPECT_EQ(item.Key, c.key);
  EXPECT_EQ(item.Description, c.description);
  EXPECT_EQ(item.RequiredLevel, c.level);
  // The mark has no column in the table because it must be 0 whatever the layout.
  EXPECT_EQ(item.AreaMark, 0);
}

// These stand above the table because all three are built at run time, in the order they are
// written here. A table placed first would copy from strings not yet constructed.
const std::string k100(100, 'd');
const std::string k80(80, 'd');

// Designated initialisers must follow the field order of SplitCase. The least obvious row is
// DoorTwoDigitsLoseComma: with two characters dropped, "12,Chess,CHESS.BAT,20" becomes
// ",Chess,CHESS.BAT,20". The description is then the empty text before the first comma, Chess
// falls in the ignored field, and CHESS.BAT is read as the level, which gives 0.
const SplitCase kSplitCases[] = {
    {.name = "KeyedPlain",
     .layout = LineLayout::Keyed,
     .line = "A,Read mail,10",
     .key = "A",
     .description = "Read mail",
     .level = 10},
    {.name = "KeyedKeyCut",
     .layout = LineLayout::Keyed,
     .line = "AB,Read mail,10",
     .key = "A",
     .description = "Read mail",
     .level = 10},
    {.name = "KeyedSpacesKept",
     .layout = LineLayout::Keyed,
     .line = "A, Read mail, 10",
     .key = "A",
     .description = " Read mail",
     .level = 10},
    {.name = "KeyedTrailingSpaceInvalidLevel",
     .layout = LineLayout::Keyed,
     .line = "A,Read mail,10 ",
     .key = "A",
     .description = "Read mail",
     .level = 0},
    {.name = "KeyedExtraFieldsIgnored",
     .layout = LineLayout::Keyed,
     .line = "A,Read mail,10,X,Y",
     .key = "A",
     .description = "Read mail",
     .level = 10},
    {.name = "KeyedNoLevel",
     .layout = LineLayout::Keyed,
     .line = "A,Read mail",
     .key = "A",
     .description = "Read mail",
     .level = 0},
    {.name = "KeyedKeyOnly", .layout = LineLayout::Keyed, .line = "A", .key = "A", .description = "", .level = 0},
    {.name = "KeyedEmptyLine", .layout = LineLayout::Keyed, .line = "", .key = "", .description = "", .level = 0},
    {.name = "KeyedEmptyKey",
     .layout = LineLayout::Keyed,
     .line = ",Read mail,5",
     .key = "",
     .description = "Read mail",
     .level = 5},
    {.name = "KeyedOnlyCommas", .layout = LineLayout::Keyed, .line = ",,,", .key = "", .description = "", .level = 0},
    {.name = "KeyedDescriptionCut",
     .layout = LineLayout::Keyed,
     .line = "A," + k100 + ",3",
     .key = "A",
     .description = k80,
     .level = 3},
    {.name = "KeyedNegativeLevel",
     .layout = LineLayout::Keyed,
     .line = "Z,Zap,-1",
     .key = "Z",
     .description = "Zap",
     .level = -1},
    {.name = "KeyedHighBytesAndLf",
     .layout = LineLayout::Keyed,
     .line = "\xDB,\xB0\n x,$10",
     .key = "\xDB",
     .description = "\xB0\n x",
     .level = 16},
    {.name = "DoorPlain",
     .layout = LineLayout::Door,
     .line = "1,Chess,CHESS.BAT,20",
     .key = "",
     .description = "Chess",
     .level = 20},
    {.name = "DoorTwoDigitsLoseComma",
     .layout = LineLayout::Door,
     .line = "12,Chess,CHESS.BAT,20",
     .key = "",
     .description = "",
     .level = 0},
    {.name = "DoorShortLine", .layout = LineLayout::Door, .line = "1", .key = "", .description = "", .level = 0},
    {.name = "DoorTwoCharacters", .layout = LineLayout::Door, .line = "1,", .key = "", .description = "", .level = 0},
    {.name = "DoorNoLevel",
     .layout = LineLayout::Door,
     .line = "1,Chess,CHESS.BAT",
     .key = "",
     .description = "Chess",
     .level = 0},
    {.name = "QuestionPlain",
     .layout = LineLayout::Question,
     .line = "Favourite colour,5",
     .key = "",
     .description = "Favourite colour",
     .level = 5},
    {.name = "QuestionNoLevel",
     .layout = LineLayout::Question,
     .line = "Favourite colour",
     .key = "",
     .description = "Favourite colour",
     .level = 0},
    {.name = "QuestionThirdFieldIgnored",
     .layout = LineLayout::Question,
     .line = "Colour,5,9",
     .key = "",
     .description = "Colour",
     .level = 5},
    {.name = "QuestionDescriptionCut",
     .layout = LineLayout::Question,
     .line = k100 + ",1",
     .key = "",
     .description = k80,
     .level = 1},
    {.name = "WholeCommasOrdinary",
     .layout = LineLayout::Whole,
     .line = "News, weather, sports",
     .key = "",
     .description = "News, weather, sports",
     .level = 0},
    {.name = "WholeLevelIgnored",
     .layout = LineLayout::Whole,
     .line = "A,B,10",
     .key = "",
     .description = "A,B,10",
     .level = 0},
    {.name = "WholeCut", .layout = LineLayout::Whole, .line = k100, .key = "", .description = k80, .level = 0},
    {.name = "WholeEmpty", .layout = LineLayout::Whole, .line = "", .key = "", .description = "", .level = 0},
};

// GoogleTest needs these names to be unique and made of letters, digits or underscores, so a new
// row's name has to keep to that. The first row runs as
// Layouts/SplitMenuLineTable.Fields/KeyedPlain.
INSTANTIATE_TEST_SUITE_P(Layouts, SplitMenuLineTable, ::testing::ValuesIn(kSplitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& row) { return std::string(row.param.name); });

// Rows are brace-initialised, so a constant outside -32768..32767 does not compile as a value.
// That is why wrapped results are written as sums such as 40000 - 65536.
struct LevelCase {
  const char* name;
  std::string text;
  std::int16_t value;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class ParseLevelNumberTable : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ParseLevelNumberTable, Value) { EXPECT_EQ(ParseLevelNumber(GetParam().text), GetParam().value); }

// Two limits meet here: a text must fit 32 bits, or it gives 0, and then only its low 16 bits
// count. 40000 is 0x9C40, which reads as -25536 when signed. Decimal stops at the signed 32-bit
// range, so 2147483648 gives 0, while hexadecimal may use all 32 bits: $FFFFFFFF is -1, and with a
// minus sign it becomes 1.
const LevelCase kLevelCases[] = {
    {"Decimal", "12", 12},
    {"LeadingSpaces", "  12", 12},
    {"Negative", "-5", -5},
    {"Plus", "+7", 7},
    {"Hex", "$1F", 31},
    {"HexLowerCase", "$ff", 255},
    {"HexNegative", "-$10", -16},
    {"LeadingZeros", "0000000000000000000012", 12},
    {"Zero", "0", 0},
    {"TrailingSpace", "12 ", 0},
    {"Exponent", "1e3", 0},
    {"Letters", "abc", 0},
    {"SignAlone", "-", 0},
    {"DollarAlone", "$", 0},
    {"SignDollarAlone", "+$", 0},
    {"Empty", "", 0},
    {"SpacesOnly", "   ", 0},
    {"SpaceAfterSign", "- 5", 0},
    {"TwoSigns", "--5", 0},
    {"TabNotSkipped", "\t5", 0},
    {"HexDigitInDecimal", "1F", 0},
    {"SignAfterDollar", "$-1", 0},
    {"WrapsAbove16Bits", "40000", 40000 - 65536},
    {"WrapsBelow16Bits", "-40000", -40000 + 65536},
    {"Low16BitsOf65536", "65536", 0},
    {"Int32Max", "2147483647", -1},
    {"Int32Min", "-2147483648", 0},
    {"DecimalBeyondInt32", "2147483648", 0},
    {"NegativeBeyondInt32", "-2147483649", 0},
    {"HexAll32Bits", "$FFFFFFFF", -1},
    {"HexHighWord", "$12345678", 0x5678},
    {"HexBeyond32Bits", "$100000000", 0},
    {"HexNegativeAll32Bits", "-$FFFFFFFF", 1},
};

INSTANTIATE_TEST_SUITE_P(Texts, ParseLevelNumberTable, ::testing::ValuesIn(kLevelCases),
                         [](const ::testing::TestParamInfo<LevelCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace talovex
