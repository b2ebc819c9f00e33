#include "serve/telnet.hpp"

namespace talovex::telnet {
namespace {

// A subnegotiation longer than this is not one we read: the rest is dropped.
constexpr std::size_t kSubLimit = 32;

std::string Command(std::uint8_t verb, std::uint8_t option) {
  return std::string{static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

// The options we do ourselves, and those we want the client to do.
bool WeDo(std::uint8_t option) { return option == kEcho || option == kSuppressGoAhead || option == kBinary; }
bool TheyMay(std::uint8_t option) { return option == kBinary || option == kSuppressGoAhead || option == kWindowSize; }

}  // namespace

std::string Codec::Opening() {
  std::string out;
  for (const std::uint8_t option : {kEcho, kSuppressGoAhead, kBinary}) {
    ours_[option].asked = true;
    out += Command(kWill, option);
  }
  for (const std::uint8_t option : {kSuppressGoAhead, kBinary, kWindowSize}) {
    theirs_[option].asked = true;
    out += Command(kDo, option);
  }
  return out;
}

void Codec::Feed(std::string_view bytes, Events& events) {
  for (const char ch : bytes) {
    const auto byte = static_cast<std::uint8_t>(ch);
    switch (state_) {
      case State::Data:
        if (byte == kIac) {
          state_ = State::Iac;
        } else {
          DataByte(byte);
        }
        break;
      case State::Iac:
        state_ = State::Data;
        switch (byte) {
          case kIac: DataByte(byte); break;
          case kWill: state_ = State::Will; break;
          case kWont: state_ = State::Wont; break;
          case kDo: state_ = State::Do; break;
          case kDont: state_ = State::Dont; break;
          case kSb:
            sub_.clear();
            state_ = State::Sub;
            break;
          case kAreYouThere:
            Flush(events);
            events.Reply("\r\n[Yes]\r\n");
            break;
          case kInterruptProcess:
            Flush(events);
            events.Interrupt();
            break;
          default: break;  // NOP, GA, Break, ...: nothing to do on a screen of pages
        }
        break;
      case State::Will:
      case State::Wont:
      case State::Do:
      case State::Dont:
        Flush(events);
        Negotiate(state_, byte, events);
        state_ = State::Data;
        break;
      case State::Sub:
        if (byte == kIac) {
          state_ = State::SubIac;
        } else if (sub_.size() < kSubLimit) {
          sub_.push_back(ch);
        }
        break;
      case State::SubIac:
        if (byte == kSe) {
          state_ = State::Data;
          EndSubnegotiation(events);
        } else {
          // IAC IAC is a 255 of the subnegotiation; anything else ends a
          // broken one, as if the client had ended it.
          if (byte == kIac && sub_.size() < kSubLimit) sub_.push_back(ch);
          state_ = byte == kIac ? State::Sub : State::Data;
        }
        break;
    }
  }
  Flush(events);
}

void Codec::DataByte(std::uint8_t byte) {
  const bool cr_tail = after_cr_ && (byte == 0 || byte == '\n');
  after_cr_ = byte == '\r';
  if (!cr_tail) keys_.push_back(static_cast<char>(byte));
}

void Codec::Flush(Events& events) {
  if (keys_.empty()) return;
  events.Keys(keys_);
  keys_.clear();
}

void Codec::Negotiate(State verb, std::uint8_t option, Events& events) {
  const bool about_them = verb == State::Will || verb == State::Wont;
  const bool enable = verb == State::Will || verb == State::Do;
  OptionState& state = about_them ? theirs_[option] : ours_[option];
  const bool allowed = about_them ? TheyMay(option) : WeDo(option);
  const bool asked = state.asked;
  state.asked = false;
  if (enable == state.on) return;  // no change: no answer, or loops begin
  if (enable && !allowed) {
    events.Reply(Command(about_them ? kDont : kWont, option));
    return;
  }
  state.on = enable;
  // An answer to our own request needs none; a change the client starts
  // is agreed to.
  if (!asked) events.Reply(Command(about_them ? (enable ? kDo : kDont) : (enable ? kWill : kWont), option));
}

void Codec::EndSubnegotiation(Events& events) {
  if (sub_.size() != 5 || static_cast<std::uint8_t>(sub_[0]) != kWindowSize) return;
  const auto at = [this](std::size_t i) { return static_cast<int>(static_cast<std::uint8_t>(sub_[i])); };
  events.WindowSize(at(1) << 8 | at(2), at(3) << 8 | at(4));
}

std::string Codec::Escape(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (const char ch : data) {
    out.push_back(ch);
    if (static_cast<std::uint8_t>(ch) == kIac) out.push_back(ch);
  }
  return out;
}

std::string WindowSizeSubnegotiation(int columns, int rows) {
  std::string out{static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kWindowSize)};
  for (const int value : {columns >> 8, columns & 0xFF, rows >> 8, rows & 0xFF}) {
    out.push_back(static_cast<char>(value));
    if (value == kIac) out.push_back(static_cast<char>(value));
  }
  out += std::string{static_cast<char>(kIac), static_cast<char>(kSe)};
  return out;
}

}  // namespace talovex::telnet
