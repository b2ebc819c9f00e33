#include "host/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace talovex {
namespace {

using std::chrono::milliseconds;

// Bytes arriving at a time, in milliseconds.
struct Arrival {
  int at;
  std::string bytes;
};

struct Case {
  const char* name;
  std::vector<Arrival> arrivals;
  std::string codes;  // everything given once the last arrival is long past
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Extended(std::uint8_t scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

std::string Drain(KeyDecoder& decoder) {
  std::string codes;
  while (auto code = decoder.Next()) codes.push_back(static_cast<char>(*code));
  return codes;
}

class KeyDecoderTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, BytesInCodesOut) {
  const Case& c = GetParam();
  KeyDecoder decoder;
  for (const Arrival& a : c.arrivals) decoder.Feed(a.bytes, milliseconds(a.at));
  decoder.Expire(milliseconds(c.arrivals.back().at + 1000));
  EXPECT_EQ(test::Visible(Drain(decoder)), test::Visible(c.codes));
  EXPECT_FALSE(decoder.Deadline());
}

const Case kCases[] = {
    {"plain keys", {{0, "ab1 \x03\t\x7f\x80"}}, "ab1 \x03\t\x7f\x80"},
    {"arrows", {{0, "\x1b[A\x1b[B\x1b[C\x1b[D"}}, Extended(0x48) + Extended(0x50) + Extended(0x4D) + Extended(0x4B)},
    {"arrows in application mode",
     {{0, "\x1bOA\x1bOB\x1bOC\x1bOD"}},
     Extended(0x48) + Extended(0x50) + Extended(0x4D) + Extended(0x4B)},
    {"home and end, every form",
     {{0, "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}},
     Extended(0x47) + Extended(0x4F) + Extended(0x47) + Extended(0x4F) + Extended(0x47) + Extended(0x4F) +
         Extended(0x47) + Extended(0x4F)},
    {"insert, delete, page up and down",
     {{0, "\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}},
     Extended(0x52) + Extended(0x53) + Extended(0x49) + Extended(0x51)},
    {"F1 to F4",
     {{0, "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[11~\x1b[14~"}},
     Extended(0x3B) + Extended(0x3C) + Extended(0x3D) + Extended(0x3E) + Extended(0x3B) + Extended(0x3E)},
    {"F5 to F12",
     {{0, "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"}},
     Extended(0x3F) + Extended(0x40) + Extended(0x41) + Extended(0x42) + Extended(0x43) + Extended(0x44) +
         Extended(0x85) + Extended(0x86)},
    {"Linux console F1 and F5", {{0, "\x1b[[A\x1b[[E"}}, Extended(0x3B) + Extended(0x3F)},
    {"modifiers fold to the plain key",
     {{0, "\x1b[1;5A\x1b[1;2B\x1b[3;5~\x1b[1;2P\x1bO5C"}},
     Extended(0x48) + Extended(0x50) + Extended(0x53) + Extended(0x3B) + Extended(0x4D)},
    {"shift tab", {{0, "\x1b[Z"}}, Extended(0x0F)},
    {"a sequence split across reads", {{0, "\x1b"}, {5, "["}, {9, "B"}}, Extended(0x50)},
    {"Enter is CR", {{0, "\r"}}, "\r"},
    {"LF alone is Enter", {{0, "\n"}}, "\r"},
    {"CR LF is one Enter", {{0, "\r\n\r"}, {10, "\n"}}, "\r\r"},
    {"a late LF is another Enter", {{0, "\r"}, {500, "\n"}}, "\r\r"},
    {"NUL is dropped", {{0, std::string("a\0b", 3)}}, "ab"},
    {"lone ESC after the pause", {{0, "\x1b"}}, "\x1b"},
    {"ESC then a key after the pause", {{0, "\x1b"}, {200, "[A"}}, "\x1b[A"},
    {"ESC ESC", {{0, "\x1b\x1b"}}, "\x1b\x1b"},
    {"Alt+key is ESC and the key", {{0, "\x1bx"}}, "\x1bx"},
    {"ESC [ alone", {{0, "\x1b["}}, "\x1b["},
    {"unknown sequences are dropped", {{0, "a\x1b[99~\x1b[?1;2c\x1b[Ib\x1bOZ"}}, "ab"},
    {"an unfinished sequence is dropped", {{0, "\x1b[12"}, {300, "x"}}, "x"},
    {"an overlong sequence is dropped", {{0, "\x1b[" + std::string(40, '1') + "~z"}}, "z"},
    {"Ctrl-C inside a sequence still counts", {{0, "\x1b[1\x03\x1bO\x03\x1b\x03"}}, "\x03\x03\x1b\x03"},
    {"ESC inside a sequence starts a new one", {{0, "\x1b[1\x1b[A"}}, Extended(0x48)},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderTable, ::testing::ValuesIn(kCases));

TEST(KeyDecoder, LoneEscapeWaitsForThePause) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", milliseconds(100));
  ASSERT_TRUE(decoder.Deadline());
  EXPECT_EQ(*decoder.Deadline(), milliseconds(150));
  decoder.Expire(milliseconds(149));
  EXPECT_FALSE(decoder.ready());
  decoder.Expire(milliseconds(150));
  EXPECT_EQ(decoder.Next(), 27);
  EXPECT_FALSE(decoder.Deadline());
  // Keys that follow quickly make a sequence, however long the wait before.
  decoder.Feed("\x1b", milliseconds(10'000));
  decoder.Feed("OB", milliseconds(10'020));
  EXPECT_EQ(test::Visible(Drain(decoder)), test::Visible(Extended(0x50)));
}

}  // namespace
}  // namespace talovex
