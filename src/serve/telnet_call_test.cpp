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

}  // namespace
}  // namespace talovex
