#include "serve/telnet_call.hpp"

#include <algorithm>

namespace talovex {
namespace {

// Bytes sent are dropped from the front of the queue once there are this
// many and they are half of it, so a client that reads slowly while it sends
// does not grow the queue's string with bytes long gone.
constexpr std::size_t kCompactAt = 64 * 1024;

constexpr std::uint8_t kEsc = 0x1B;
bool IsFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool CanBeInSequence(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

}  // namespace

void LineBoundary::Feed(std::string_view bytes, bool utf8) {
  for (const char ch : bytes) Step(static_cast<std::uint8_t>(ch), utf8);
}

std::size_t LineBoundary::ToBoundary(std::string_view ahead, bool utf8) const {
  LineBoundary after = *this;
  std::size_t count = 0;
  while (!after.AtBoundary() && count < ahead.size()) after.Step(static_cast<std::uint8_t>(ahead[count++]), utf8);
  return after.AtBoundary() ? count : ahead.size();
}

void LineBoundary::Step(std::uint8_t byte, bool utf8) {
  switch (telnet_) {
    case Telnet::Data:
      if (byte == telnet::kIac) {
        telnet_ = Telnet::Iac;
      } else {
        DataByte(byte, utf8);
      }
      return;
    case Telnet::Iac:
      telnet_ = Telnet::Data;
      if (byte == telnet::kIac) DataByte(byte, utf8);
      if (byte >= telnet::kWill && byte <= telnet::kDont) telnet_ = Telnet::Option;
      if (byte == telnet::kSb) telnet_ = Telnet::Sub;
      return;
    case Telnet::Option: telnet_ = Telnet::Data; return;
    case Telnet::Sub:
      if (byte == telnet::kIac) telnet_ = Telnet::SubIac;
      return;
    case Telnet::SubIac: telnet_ = byte == telnet::kSe ? Telnet::Data : Telnet::Sub; return;
  }
}

void LineBoundary::DataByte(std::uint8_t byte, bool utf8) {
  switch (text_) {
    case Text::Escape:
      text_ = Text::Glyphs;
      if (byte == '[') {
        text_ = Text::Sequence;
        return;
      }
      break;
    case Text::Sequence:
      if (byte == '"') text_ = Text::QuotedString;
      if (IsFinalByte(byte)) text_ = Text::Glyphs;
      if (CanBeInSequence(byte)) return;
      text_ = Text::Glyphs;
      break;
    case Text::QuotedString:
      if (byte == '"') text_ = Text::Sequence;
      return;
    case Text::Glyphs: break;
  }
  if (byte == kEsc) {
    text_ = Text::Escape;
    continuation_ = 0;
  } else if (!utf8 || byte < 0x80) {
    continuation_ = 0;
  } else if ((byte & 0xC0) == 0x80) {
    continuation_ = std::max(0, continuation_ - 1);
  } else {
    continuation_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
  }
}

TelnetCall::TelnetCall(const CallerBoard& board) : view_(board) {}

void TelnetCall::Start() {
  Queue(codec_.Opening());
  std::string shown;
  view_.Start(shown);
  QueueScreen(shown);
}

void TelnetCall::Take(std::string_view bytes) { codec_.Feed(bytes.substr(0, kTakeLimit), *this); }

bool TelnetCall::MayRead() const { return Unsent().size() + kLongestAnswerPerTake <= kQueueLimit; }

void TelnetCall::Sent(std::size_t count) {
  count = std::min(count, out_.size() - sent_);
  boundary_.Feed(std::string_view(out_).substr(sent_, count), view_.utf8());
  sent_ += count;
  if (sent_ >= screen_end_) page_end_ = screen_end_ = 0;
  if (sent_ == out_.size()) {
    // A page's worth of buffer is given back between screens.
    if (out_.capacity() > kCompactAt) {
      std::string().swap(out_);
    } else {
      out_.clear();
    }
    sent_ = 0;
    TakeTypeAhead();
  } else if (sent_ >= kCompactAt && sent_ * 2 >= out_.size()) {
    out_.erase(0, sent_);
    page_end_ -= std::min(page_end_, sent_);
    screen_end_ -= std::min(screen_end_, sent_);
    sent_ = 0;
  }
}

void TelnetCall::Keys(std::string_view keys) {
  for (const char key : keys)
    if (key != '\0') ++keys_;
  type_ahead_.append(keys.substr(0, kTypeAheadLimit - std::min(kTypeAheadLimit, type_ahead_.size())));
  TakeTypeAhead();
}

void TelnetCall::TakeTypeAhead() {
  std::size_t taken = 0;
  while (taken < type_ahead_.size() && !view_.hung_up()) {
    const char key = type_ahead_[taken];
    std::string shown;
    if (PageOnTheLine()) {
      ++taken;
      // The NULs that keep a line open are no key.
      if (key == '\0') continue;
      DropRestOfPage();
      view_.StopPage(key, shown);
    } else if (Unsent().empty()) {
      ++taken;
      view_.Keys(std::string_view(&key, 1), shown);
    } else {
      break;
    }
    QueueScreen(shown);
  }
  type_ahead_.erase(0, view_.hung_up() ? type_ahead_.size() : taken);
}

void TelnetCall::DropRestOfPage() {
  const std::size_t cut =
      sent_ + boundary_.ToBoundary(std::string_view(out_).substr(sent_, page_end_ - sent_), view_.utf8());
  out_.erase(cut, screen_end_ - cut);
  page_end_ = screen_end_ = 0;
}

void TelnetCall::QueueScreen(std::string_view shown) {
  if (shown.empty()) return;
  const std::size_t page_end = view_.page_end();
  Queue(telnet::Codec::Escape(shown.substr(0, page_end)));
  if (page_end > 0) page_end_ = out_.size();
  Queue(telnet::Codec::Escape(shown.substr(page_end)));
  screen_end_ = out_.size();
}

void TelnetCall::Queue(std::string_view bytes) { out_.append(bytes); }

}  // namespace talovex
