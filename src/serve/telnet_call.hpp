// One telnet call without its socket: the client's bytes through the telnet
// codec, the caller's keys to the view one screen at a time, and the bytes
// on their way to the client, bounded. The server reads a call only while
// `MayRead` says what one read can add still fits, so a client that sends
// and never reads holds no more than the bound, whatever it sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "serve/caller.hpp"
#include "serve/telnet.hpp"

namespace talovex {

// Follows the bytes that went to the client, to say where the rest may be
// dropped: never inside a telnet command, an escape sequence or a UTF-8
// character, which the client would read together with the bytes after.
class LineBoundary {
 public:
  void Feed(std::string_view bytes, bool utf8);
  // How many bytes of `ahead` must still go before a cut may fall; all of
  // them when none may.
  std::size_t ToBoundary(std::string_view ahead, bool utf8) const;

 private:
  enum class Telnet : std::uint8_t { Data, Iac, Option, Sub, SubIac };
  enum class Text : std::uint8_t { Glyphs, Escape, Sequence, QuotedString };

  void Step(std::uint8_t byte, bool utf8);
  void DataByte(std::uint8_t byte, bool utf8);
  bool AtBoundary() const { return telnet_ == Telnet::Data && text_ == Text::Glyphs && continuation_ == 0; }

  Telnet telnet_ = Telnet::Data;
  Text text_ = Text::Glyphs;
  int continuation_ = 0;  // bytes of a UTF-8 character still to come
};

class TelnetCall : private telnet::Events {
 public:
  // The most bytes the server gives one `Take`.
  static constexpr std::size_t kTakeLimit = 4096;
  // What one screen of the view can be on the line: a page of the file in
  // UTF-8 (three bytes a character at most; in code page 437 an IAC at most
  // doubles it) and the menus and prompts around it.
  static constexpr std::size_t kLargestScreen = 3 * kPageLimit + 16 * 1024;
  // What a call may hold on its way to the client: a screen, and room for
  // the protocol's answers beside it.
  static constexpr std::size_t kReplyRoom = 64 * 1024;
  static constexpr std::size_t kQueueLimit = kLargestScreen + kReplyRoom;
  // Keys typed while a screen is still being sent wait here; more are
  // dropped, as a modem's buffer would. A key while a page is on its way
  // is taken at once: it stops the page (`CallerView::StopPage`).
  static constexpr std::size_t kTypeAheadLimit = 32;

  explicit TelnetCall(const CallerBoard& board);

  // The server's offers and the first screen.
  void Start();
  // Up to kTakeLimit bytes from the client.
  void Take(std::string_view bytes);
  // Whether the largest a `Take` can add still fits the bound.
  bool MayRead() const;

  std::string_view Unsent() const { return std::string_view(out_).substr(sent_); }
  // `count` bytes of `Unsent` went to the client; once all went, the keys
  // typed meanwhile are taken.
  void Sent(std::size_t count);

  // The caller's keys so far: data bytes other than NUL. Protocol commands
  // and the NULs some clients send to keep a line open are not the caller.
  std::uint64_t keys() const { return keys_; }
  // The caller said goodbye and all was sent, or the client interrupted.
  bool Over() const { return interrupted_ || (view_.hung_up() && Unsent().empty()); }
  // Nothing is on its way and no key waits.
  bool Idle() const { return Unsent().empty() && type_ahead_.empty(); }

 private:
  // The most bytes one Take can add in answers: "IAC AYT" (two bytes) is
  // answered by nine.
  static constexpr std::size_t kLongestAnswerPerTake = kTakeLimit * 9 / 2;
  static_assert(kReplyRoom >= kLongestAnswerPerTake);

  void Keys(std::string_view keys) override;
  void Reply(std::string_view bytes) override { Queue(bytes); }
  void WindowSize(int, int) override {}  // the pages are 80 columns whatever the window
  void Interrupt() override { interrupted_ = true; }

  void Queue(std::string_view bytes);
  // A screen of the view, the end of its page's own bytes marked.
  void QueueScreen(std::string_view shown);
  // The keys that wait go to the view, one by one, until one has something
  // to send; while that is a page, each next key stops it.
  void TakeTypeAhead();
  bool PageOnTheLine() const { return sent_ < page_end_; }
  // What of the page and its prompt has not gone is dropped, but for the
  // end of what the client has begun to read.
  void DropRestOfPage();

  telnet::Codec codec_;
  CallerView view_;
  std::string out_;
  std::size_t sent_ = 0;
  // In `out_`: where the page's own bytes end, and where its screen does
  // (the telnet answers queued meanwhile follow); 0 once it is all sent.
  std::size_t page_end_ = 0;
  std::size_t screen_end_ = 0;
  LineBoundary boundary_;
  std::string type_ahead_;
  std::uint64_t keys_ = 0;
  bool interrupted_ = false;
};

}  // namespace talovex
