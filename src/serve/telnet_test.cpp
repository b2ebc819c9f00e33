#include "serve/telnet.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talovex::telnet {
namespace {

class Recorded : public Events {
 public:
  void Keys(std::string_view typed) override { keys += typed; }
  void Reply(std::string_view bytes) override { replies += bytes; }
  void WindowSize(int columns, int rows) override { sizes.push_back({columns, rows}); }
  void Interrupt() override { ++interrupts; }
  std::string keys;
  std::string replies;
  std::vector<std::pair<int, int>> sizes;
  int interrupts = 0;
};

std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (const int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

TEST(TelnetCodec, KeysRepliesAndWindowSizesFromTheClientsBytes) {
  struct Case {
    const char* what;
    std::string in;
    std::string keys;
    std::string replies;
    std::vector<std::pair<int, int>> sizes = {};
  };
  const Case cases[] = {
      {.what = "plain keys", .in = "1\r", .keys = "1\r", .replies = ""},
      {.what = "CR NUL and CR LF are one Enter, an LF alone stays",
       .in = std::string("a\r\0b\r\nc\n", 8),
       .keys = "a\rb\rc\n",
       .replies = ""},
      {.what = "IAC IAC is the byte 255", .in = Bytes({'x', kIac, kIac, 'y'}), .keys = "x\xffy", .replies = ""},
      {.what = "the answers to our own offers need no answer",
       .in = Bytes({kIac, kDo, kEcho, kIac, kDo, kSuppressGoAhead, kIac, kWill, kBinary}),
       .keys = "",
       .replies = ""},
      {.what = "an option we do not know is refused, once",
       .in = Bytes({kIac, kDo, 24, kIac, kWill, 39, kIac, kDo, 24}),
       .keys = "",
       .replies = Bytes({kIac, kWont, 24, kIac, kDont, 39, kIac, kWont, 24})},
      {.what = "a refusal of what we asked for is not answered",
       .in = Bytes({kIac, kWont, kWindowSize, kIac, kDont, kEcho}),
       .keys = "",
       .replies = ""},
      {.what = "the window size, an IAC in it doubled",
       .in = Bytes({kIac, kWill, kWindowSize, kIac,        kSb, kWindowSize, 0,    80, 0,  25,   kIac,
                    kSe,  kIac,  kSb,         kWindowSize, 0,   kIac,        kIac, 0,  40, kIac, kSe}),
       .keys = "",
       .replies = "",
       .sizes = {{80, 25}, {255, 40}}},
      {.what = "a broken subnegotiation is dropped, the keys after it kept",
       .in = Bytes({kIac, kSb, kWindowSize, 1, 2, kIac, 'k', 'e', 'y'}),
       .keys = "ey",
       .replies = ""},
      {.what = "are you there", .in = Bytes({kIac, kAreYouThere}), .keys = "", .replies = "\r\n[Yes]\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whole, and a byte at a time: the same.
    for (const bool bytewise : {false, true}) {
      Codec codec;
      (void)codec.Opening();
      Recorded events;
      if (bytewise) {
        for (const char ch : c.in) codec.Feed(std::string_view(&ch, 1), events);
      } else {
        codec.Feed(c.in, events);
      }
      EXPECT_EQ(events.keys, c.keys);
      EXPECT_EQ(events.replies, c.replies);
      EXPECT_EQ(events.sizes, c.sizes);
    }
  }
}

TEST(TelnetCodec, OpensWithItsOffersAndAgreesToAClientsChangeOnce) {
  Codec codec;
  EXPECT_EQ(codec.Opening(), Bytes({kIac, kWill, kEcho, kIac, kWill, kSuppressGoAhead, kIac, kWill, kBinary, kIac, kDo,
                                    kSuppressGoAhead, kIac, kDo, kBinary, kIac, kDo, kWindowSize}));
  Recorded events;
  codec.Feed(Bytes({kIac, kDo, kEcho}), events);
  EXPECT_TRUE(codec.Ours(kEcho));
  // The client turns echo off, then on again: each change is agreed to once.
  codec.Feed(Bytes({kIac, kDont, kEcho, kIac, kDont, kEcho, kIac, kDo, kEcho, kIac, kDo, kEcho}), events);
  EXPECT_EQ(events.replies, Bytes({kIac, kWont, kEcho, kIac, kWill, kEcho}));
  EXPECT_TRUE(codec.Ours(kEcho));
  Recorded interrupt;
  codec.Feed(Bytes({'a', kIac, kInterruptProcess}), interrupt);
  EXPECT_EQ(interrupt.keys, "a");
  EXPECT_EQ(interrupt.interrupts, 1);
}

TEST(TelnetCodec, EscapeDoublesEveryIac) {
  EXPECT_EQ(Codec::Escape(Bytes({'a', kIac, kIac, 'b'})), Bytes({'a', kIac, kIac, kIac, kIac, 'b'}));
  EXPECT_EQ(WindowSizeSubnegotiation(255, 25), Bytes({kIac, kSb, kWindowSize, 0, kIac, kIac, 0, 25, kIac, kSe}));
}

}  // namespace
}  // namespace talovex::telnet
