#include "serve/telnet_call.hpp"

namespace talovex {
namespace {

// Bytes sent are dropped from the front of the queue once there are this
// many and they are half of it, so a client that reads slowly while it sends
// does not grow the queue's string with bytes long gone.
constexpr std::size_t kCompactAt = 64 * 1024;

}  // namespace

TelnetCall::TelnetCall(const CallerBoard& board) : view_(board) {}

void TelnetCall::Start() {
  Queue(codec_.Opening());
  std::string shown;
  view_.Start(shown);
  Queue(telnet::Codec::Escape(shown));
}

void TelnetCall::Take(std::string_view bytes) { codec_.Feed(bytes.substr(0, kTakeLimit), *this); }

bool TelnetCall::MayRead() const { return Unsent().size() + kLongestAnswerPerTake <= kQueueLimit; }

void TelnetCall::Sent(std::size_t count) {
  sent_ += std::min(count, out_.size() - sent_);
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
  if (!Unsent().empty()) return;
  std::size_t taken = 0;
  std::string shown;
  while (taken < type_ahead_.size() && shown.empty() && !view_.hung_up())
    view_.Keys(std::string_view(type_ahead_).substr(taken++, 1), shown);
  type_ahead_.erase(0, view_.hung_up() ? type_ahead_.size() : taken);
  Queue(telnet::Codec::Escape(shown));
}

void TelnetCall::Queue(std::string_view bytes) { out_.append(bytes); }

}  // namespace talovex
