#include "serve/telnet_call.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.hpp"

namespace talovex {
namespace {

// The largest a screen can be on the line, with a client that floods the
// call with Are You There and never reads: the page is queued whole, the
// answers only up to the bound, and then the call is read no more.
TEST(TelnetCall, TheLargestPageAndAFloodOfAnswersStayWithinTheBound) {
  struct Case {
    const char* what;
    char page_byte;
    std::string keys;
  };
  const Case cases[] = {
      {.what = "code page 437, every byte an IAC doubled", .page_byte = '\xff', .keys = "1\r1\r"},
      {.what = "UTF-8, every byte three", .page_byte = '\xb0', .keys = "u1\r1\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::WriteFile(dir / "MAIN10.ANS", std::string(kPageLimit + 100, c.page_byte));
    const CallerBoard board{.bbs_name = "Test BBS",
                            .levels = {{.name = "10", .menus = {{.name = "Main Menu", .file = dir / "MAIN10.ANS"}}}}};
    TelnetCall call(board);
    call.Start();
    call.Take(c.keys);
    // The keys wait while each screen is sent; the page comes last.
    while (call.Unsent().size() < 2 * kPageLimit) {
      ASSERT_FALSE(call.Unsent().empty());
      call.Sent(call.Unsent().size());
    }
    std::string flood;
    for (std::size_t i = 0; i < TelnetCall::kTakeLimit / 2; ++i) flood += "\xff\xf6";
    std::size_t reads = 0;
    for (; call.MayRead(); ++reads) {
      call.Take(flood);
      ASSERT_LE(call.Unsent().size(), TelnetCall::kQueueLimit);
    }
    EXPECT_GT(reads, 0u) << "a screen leaves room for answers";
  }
}

// Sends all that waits, and with it the screens of the keys typed meanwhile.
void SendAll(TelnetCall& call) {
  while (!call.Unsent().empty()) call.Sent(call.Unsent().size());
}

// A key while a page is on its way stops it at once: the rest of the page
// is dropped, but never the end of a sequence, a character or an IAC pair
// that the client has begun to read.
TEST(TelnetCall, AKeyStopsThePageOnItsWay) {
  struct Case {
    const char* what;
    std::string level_keys;  // U first for UTF-8
    std::string unit;        // the page is this, again and again
    std::string on_line;     // the unit as it goes to the client
    std::size_t cut;         // bytes of it that went before the key
    std::string finished;    // what still goes of what the client began to read
    char key;
    std::string next;  // what the key shows
  };
  const Case cases[] = {
      {.what = "q inside a colour change",
       .level_keys = "",
       .unit = "\x1b[1;34m\xdb",
       .on_line = "\x1b[1;34m\xdb",
       .cut = 4,
       .finished = "34m",
       .key = 'q',
       .next = "\x1b[0m\x1b[2J"},
      {.what = "Space inside an IAC pair",
       .level_keys = "",
       .unit = "\x1b[1;34m\xff",
       .on_line = "\x1b[1;34m\xff\xff",
       .cut = 8,
       .finished = "\xff",
       .key = ' ',
       .next = "SECOND"},
      {.what = "another key inside a UTF-8 character",
       .level_keys = "u",
       .unit = "\x1b[1;34m\xdb",
       .on_line = "\x1b[1;94m\xe2\x96\x88",
       .cut = 8,
       .finished = "\x96\x88",
       .key = 'x',
       .next = "\x1b[0m\r\n\x1b[1;93;40mMore: Enter or Space goes on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    std::string page;
    for (int i = 0; i < 200; ++i) page += c.unit;
    test::WriteFile(dir / "MAIN10.ANS", page + "@MORE@SECOND");
    const CallerBoard board{.bbs_name = "Test BBS",
                            .levels = {{.name = "10", .menus = {{.name = "Main Menu", .file = dir / "MAIN10.ANS"}}}}};
    TelnetCall call(board);
    call.Start();
    for (const std::string& keys : {c.level_keys + "1\r", std::string("1")}) {
      call.Take(keys);
      SendAll(call);
    }
    call.Take("\r");
    const std::string unsent(call.Unsent());
    const std::size_t at = unsent.find(c.on_line);
    ASSERT_NE(at, std::string::npos);
    call.Sent(at + 3 * c.on_line.size() + c.cut);
    call.Take(std::string(1, c.key));
    const std::string rest(call.Unsent());
    EXPECT_EQ(rest.substr(0, c.finished.size() + c.next.size()), c.finished + c.next) << testing::PrintToString(rest);
    EXPECT_EQ(rest.find(c.on_line), std::string::npos) << "the rest of the page is dropped";
  }
}

}  // namespace
}  // namespace talovex
