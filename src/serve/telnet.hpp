// The telnet side of a call: the bytes a client sends split into the
// caller's keys, the option negotiation answered, the window size taken
// from NAWS; and the bytes for the client with the IAC byte doubled. It
// holds no socket: it is fed bytes and says what to send back.
//
// The server offers to echo and to suppress go-ahead, and asks for binary
// in both directions and for the window size. What it does not know it
// refuses, and it answers an option's change only when the option's state
// changes, so two ends can never loop on an option. Keys never wait for a
// line: nothing relies on the client's line mode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talovex::telnet {

inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kGoAhead = 249;
inline constexpr std::uint8_t kAreYouThere = 246;
inline constexpr std::uint8_t kInterruptProcess = 244;
inline constexpr std::uint8_t kSe = 240;

inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kEcho = 1;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
inline constexpr std::uint8_t kWindowSize = 31;

// What the codec hands on from the client's bytes.
class Events {
 public:
  virtual ~Events() = default;
  // Keys as the caller typed them (CR NUL and CR LF as a CR).
  virtual void Keys(std::string_view keys) = 0;
  // Negotiation to send back to the client.
  virtual void Reply(std::string_view bytes) = 0;
  virtual void WindowSize(int columns, int rows) = 0;
  // The client's Interrupt Process.
  virtual void Interrupt() = 0;
};

class Codec {
 public:
  // What the server says first: its offers and its requests.
  std::string Opening();
  void Feed(std::string_view bytes, Events& events);

  // Data for the client: every IAC doubled. Outside binary mode a CR alone
  // would be CR NUL, but the pages' CRs are always followed by LF or are
  // sent with binary mode on, so only the IAC needs care.
  static std::string Escape(std::string_view data);

  // Whether an option is on, on our side (WILL).
  bool Ours(std::uint8_t option) const { return ours_[option].on; }

 private:
  struct OptionState {
    bool on = false;
    bool asked = false;  // we asked for a change and wait for the answer
  };
  enum class State : std::uint8_t { Data, Iac, Will, Wont, Do, Dont, Sub, SubIac };

  void Negotiate(State verb, std::uint8_t option, Events& events);
  void EndSubnegotiation(Events& events);
  void DataByte(std::uint8_t byte);
  void Flush(Events& events);

  State state_ = State::Data;
  bool after_cr_ = false;  // a NUL or LF next is the CR's own
  std::array<OptionState, 256> ours_{};
  std::array<OptionState, 256> theirs_{};
  // A subnegotiation's bytes, bounded: the window size needs five.
  std::string sub_;
  std::string keys_;
};

// The four bytes of a NAWS subnegotiation's size in network order, with
// an IAC doubled as the client must send it.
std::string WindowSizeSubnegotiation(int columns, int rows);

}  // namespace talovex::telnet
