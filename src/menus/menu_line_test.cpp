#include "menus/menu_line.hpp"

#include <gtest/gtest.h>

#include <string>

namespace talovex {
namespace {

struct SplitCase {
  const char* name;
  LineLayout layout;
  std::string line;
  std::string key;
  std::string description;
  std::int16_t level;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitMenuLineTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitMenuLineTable, Fields) {
  const SplitCase& c = GetParam();
  const MenuItem item = SplitMenuLine(c.line, c.layout);
  EXPECT_EQ(item.Key, c.key);
  EXPECT_EQ(item.Description, c.description);
  EXPECT_EQ(item.RequiredLevel, c.level);
  EXPECT_EQ(item.AreaMark, 0);
}

const std::string k100(100, 'd');
const std::string k80(80, 'd');

const SplitCase kSplitCases[] = {
    {"KeyedPlain", LineLayout::Keyed, "A,Read mail,10", "A", "Read mail", 10},
    {"KeyedKeyCut", LineLayout::Keyed, "AB,Read mail,10", "A", "Read mail", 10},
    {"KeyedSpacesKept", LineLayout::Keyed, "A, Read mail, 10", "A", " Read mail", 10},
    {"KeyedTrailingSpaceInvalidLevel", LineLayout::Keyed, "A,Read mail,10 ", "A", "Read mail", 0},
    {"KeyedExtraFieldsIgnored", LineLayout::Keyed, "A,Read mail,10,X,Y", "A", "Read mail", 10},
    {"KeyedNoLevel", LineLayout::Keyed, "A,Read mail", "A", "Read mail", 0},
    {"KeyedKeyOnly", LineLayout::Keyed, "A", "A", "", 0},
    {"KeyedEmptyLine", LineLayout::Keyed, "", "", "", 0},
    {"KeyedEmptyKey", LineLayout::Keyed, ",Read mail,5", "", "Read mail", 5},
    {"KeyedOnlyCommas", LineLayout::Keyed, ",,,", "", "", 0},
    {"KeyedDescriptionCut", LineLayout::Keyed, "A," + k100 + ",3", "A", k80, 3},
    {"KeyedNegativeLevel", LineLayout::Keyed, "Z,Zap,-1", "Z", "Zap", -1},
    {"KeyedHighBytesAndLf", LineLayout::Keyed, "\xDB,\xB0\n x,$10", "\xDB", "\xB0\n x", 16},
    {"DoorPlain", LineLayout::Door, "1,Chess,CHESS.BAT,20", "", "Chess", 20},
    {"DoorTwoDigitsLoseComma", LineLayout::Door, "12,Chess,CHESS.BAT,20", "", "", 0},
    {"DoorShortLine", LineLayout::Door, "1", "", "", 0},
    {"DoorTwoCharacters", LineLayout::Door, "1,", "", "", 0},
    {"DoorNoLevel", LineLayout::Door, "1,Chess,CHESS.BAT", "", "Chess", 0},
    {"QuestionPlain", LineLayout::Question, "Favourite colour,5", "", "Favourite colour", 5},
    {"QuestionNoLevel", LineLayout::Question, "Favourite colour", "", "Favourite colour", 0},
    {"QuestionThirdFieldIgnored", LineLayout::Question, "Colour,5,9", "", "Colour", 5},
    {"QuestionDescriptionCut", LineLayout::Question, k100 + ",1", "", k80, 1},
    {"WholeCommasOrdinary", LineLayout::Whole, "News, weather, sports", "", "News, weather, sports", 0},
    {"WholeLevelIgnored", LineLayout::Whole, "A,B,10", "", "A,B,10", 0},
    {"WholeCut", LineLayout::Whole, k100, "", k80, 0},
    {"WholeEmpty", LineLayout::Whole, "", "", "", 0},
};

INSTANTIATE_TEST_SUITE_P(Layouts, SplitMenuLineTable, ::testing::ValuesIn(kSplitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& row) { return std::string(row.param.name); });

struct LevelCase {
  const char* name;
  std::string text;
  std::int16_t value;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class ParseLevelNumberTable : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ParseLevelNumberTable, Value) { EXPECT_EQ(ParseLevelNumber(GetParam().text), GetParam().value); }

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
