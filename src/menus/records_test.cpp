/*
 * Checks the record code on hand-made bytes first and then on its own output. RecordName gets a
 * table of fields around its 40-byte limit, DecodeRecord gets records with known bytes at fixed
 * offsets, and EncodeRecord is decoded again and also compared byte by byte. The byte comparison
 * matters because a wrong offset shared by both directions would still survive the round trip.
 */
#include "menus/records.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace talovex {
namespace {

struct NameCase {
  const char* name;
  std::vector<std::uint8_t> field;
  std::string text;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// The length comes from the view, so zero bytes inside the text are kept if the caller built it
// with an explicit length.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class RecordNameTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(RecordNameTable, Text) { EXPECT_EQ(RecordName(GetParam().field), GetParam().text); }

// Texts with a zero inside are given their length, 12 and 8 here, since a plain literal would end
// at the zero. Lengths 39, 40 and 41 sit on either side of the limit.
const NameCase kNameCases[] = {
    {"EndsAtZero", Bytes(std::string("General\0junk", 12)), "General"},
    {"FirstByteZero", Bytes(std::string("\0General", 8)), ""},
    {"Empty", {}, ""},
    {"Length39", Bytes(std::string(39, 'n') + std::string(1, '\0')), std::string(39, 'n')},
    {"Length40", Bytes(std::string(40, 'n')), std::string(40, 'n')},
    {"Length41Cut", Bytes(std::string(41, 'n')), std::string(40, 'n')},
    {"BytesKeptAsTheyAre", Bytes("  \xB3Sysop\x1b[1m \xFF "), "  \xB3Sysop\x1b[1m \xFF "},
};

INSTANTIATE_TEST_SUITE_P(Fields, RecordNameTable, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& row) { return std::string(row.param.name); });

template <std::size_t N>
void Put(std::array<std::uint8_t, N>& record, std::size_t offset, std::string_view bytes) {
  // Nothing checks that the bytes fit, so offset plus length must stay within N.
  std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
}

TEST(ConferenceRecord, LevelAndNameFromTheirOffsets) {
  std::array<std::uint8_t, 256> record{};
  // A non-zero filler makes a read at a wrong offset show up, where zeros could pass for an empty
  // name or a level of 0.
  record.fill(0xEE);  // bytes the program does not interpret
  Put(record, 0, "\x0A\x01");
  // The closing zero has to be written out, as the filler behind it would otherwise be read as
  // part of the name.
  Put(record, 20, std::string("Local chat\0", 11));
  const MenuItem item = DecodeRecord(kConferenceRecord, record);
  EXPECT_EQ(item.RequiredLevel, 0x010A);
  EXPECT_EQ(item.Description, "Local chat");
  EXPECT_EQ(item.Key, "");
  EXPECT_EQ(item.AreaMark, 0);

  // A name filling its 40 bytes stops before the field behind it.
  Put(record, 0, "\xFF\xFF");
  // The name takes bytes 20 to 59; byte 60 is still 0xEE and would appear in the description if
  // one byte too many were read.
  Put(record, 20, std::string(40, 'x'));
  EXPECT_EQ(DecodeRecord(kConferenceRecord, record).Description, std::string(40, 'x'));
  EXPECT_EQ(DecodeRecord(kConferenceRecord, record).RequiredLevel, -1);
}

TEST(FileAreaRecord, LevelNameAndMarkFromTheirOffsets) {
  struct Row {
    const char* mark;
    std::int16_t value;
  };
  for (const Row& row :
       {Row{"\x01\x00", 1}, Row{"\x00\x00", 0}, Row{"\xFF\xFF", -1}, Row{"\x00\x80", -32768}, Row{"\x00\x01", 256}}) {
    std::array<std::uint8_t, 512> record{};
    record.fill(0xEE);
    // The word is 0xFF85, or 65413, and 65413 - 65536 is -123.
    Put(record, 0, "\x85\xFF");  // -123
    Put(record, 6, std::string("Uploads\0", 8));
    // The length 2 is given because several marks contain a zero byte, at which a measured string
    // would end.
    Put(record, 371, std::string_view(row.mark, 2));
    const MenuItem item = DecodeRecord(kFileAreaRecord, record);
    EXPECT_EQ(item.RequiredLevel, -123);
    EXPECT_EQ(item.Description, "Uploads");
    EXPECT_EQ(item.AreaMark, row.value);
  }
}

// What the demo board's tool and the tests write is what the composer reads.
TEST(Records, EncodedEntriesDecodeAsTheyWere) {
  struct Row {
    const RecordLayout* layout;
    MenuItem item;
  };
  const Row rows[] = {
      {&kConferenceRecord, {.Description = "Main Board", .RequiredLevel = 10}},
      {&kConferenceRecord, {.Description = std::string(40, 'n'), .RequiredLevel = -32768}},
      {&kFileAreaRecord, {.Description = "New Uploads", .RequiredLevel = 32767, .AreaMark = 1}},
      {&kFileAreaRecord, {.Description = "", .RequiredLevel = 0, .AreaMark = -1}},
  };
  for (const Row& row : rows) {
    const std::string bytes = EncodeRecord(*row.layout, row.item);
    // This stops the test at a wrong size, because DecodeRecord would then read at offsets beyond
    // the bytes.
    ASSERT_EQ(bytes.size(), row.layout->size);
    const MenuItem back = DecodeRecord(*row.layout, Bytes(bytes));
    EXPECT_EQ(back.Description, row.item.Description);
    EXPECT_EQ(back.RequiredLevel, row.item.RequiredLevel);
    EXPECT_EQ(back.AreaMark, row.item.AreaMark);
  }
  // A longer description keeps what its field holds; the bytes outside the
  // fields stay zero.
  const std::string conference =
      EncodeRecord(kConferenceRecord, {.Description = std::string(41, 'N'), .RequiredLevel = 0x0102});
  EXPECT_EQ(conference.substr(0, 2), "\x02\x01");
  // Taking 41 bytes shows that the 41st N was dropped and that the byte after the field is still
  // zero.
  EXPECT_EQ(conference.substr(20, 41), std::string(40, 'N') + '\0');
  EXPECT_EQ(conference.find_first_not_of('\0', 60), std::string::npos);
  const std::string area = EncodeRecord(kFileAreaRecord, {.Description = "A", .AreaMark = 1});
  EXPECT_EQ(area.substr(371, 2), std::string("\x01\x00", 2));
}

}  // namespace
}  // namespace talovex
