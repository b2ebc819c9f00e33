// A whole call, driven by the input: a client's reads of bytes it chooses
// (keys, commands, garbage) while the call may be read, and the client
// taking what it is sent, a little or all. Whatever it does, the call holds
// no more than its bound; what it sends is well-formed telnet, its IAC
// commands only the server's own; and the board's names, full of escape
// sequences, reach the client only printable: no OSC, no DCS, no bell ever
// comes, as the board's display files hold none.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "serve/caller.hpp"
#include "serve/telnet.hpp"
#include "serve/telnet_call.hpp"
#include "support/fuzz_folder.hpp"

namespace {

using talovex::TelnetCall;
namespace telnet = talovex::telnet;

constexpr std::string_view kHostile = "\x1b]0;title\x07\x1b[2J\x1bP+q\x1b\\\x9b";

void Check(bool holds) {
  if (!holds) std::abort();
}

// Two levels with a page or two each, one of them larger than a send (in
// UTF-8 every byte three), and a file that is not there. The largest page
// there can be is telnet_call_test's: here it would slow every run.
const talovex::CallerBoard& Board() {
  static const talovex::FuzzFolder folder;
  static const talovex::CallerBoard board = [] {
    folder.Write(folder / "MAIN10.ANS", "\x1b[0;1;33mMain\r\n@MORE@\r\n\x1b[2J\xc9\xcd\xbb page two");
    folder.Write(folder / "FILES10.ANS", "\x1b[1;1HFiles\xff\xff");
    folder.Write(folder / "MAIN20.ANS", std::string(24 * 1024, '\xb0') + "@MORE@\r\nend");
    talovex::CallerBoard made{.bbs_name = "Board" + std::string(kHostile), .levels = {}};
    made.levels.push_back({.name = "10" + std::string(kHostile),
                           .menus = {{.name = "Main Menu", .file = folder / "MAIN10.ANS"},
                                     {.name = "File Menu", .file = folder / ("FILES10" + std::string(kHostile))},
                                     {.name = "Files", .file = folder / "FILES10.ANS"}}});
    made.levels.push_back({.name = "20", .menus = {{.name = "Main Menu", .file = folder / "MAIN20.ANS"}}});
    return made;
  }();
  return board;
}

// The client's side of what the server sends: telnet decoded, the data
// checked for what must never come.
class Client {
 public:
  void Receive(std::string_view bytes) {
    for (const char ch : bytes) {
      const auto byte = static_cast<std::uint8_t>(ch);
      switch (state_) {
        case State::Data:
          if (byte == telnet::kIac) {
            state_ = State::Iac;
          } else {
            Data(byte);
          }
          break;
        case State::Iac:
          if (byte == telnet::kIac) {
            Data(byte);
            state_ = State::Data;
          } else {
            // The server negotiates; it sends no other command.
            Check(byte >= telnet::kWill && byte <= telnet::kDont);
            state_ = State::Option;
          }
          break;
        case State::Option: state_ = State::Data; break;
      }
    }
  }

 private:
  enum class State : std::uint8_t { Data, Iac, Option };
  void Data(std::uint8_t byte) {
    Check(byte != 0x07 && byte != 0x9B);
    Check(!(last_ == 0x1B && (byte == ']' || byte == 'P')));
    last_ = byte;
  }
  State state_ = State::Data;
  std::uint8_t last_ = 0;
};

}  // namespace

// Each step of the input is one byte and what it needs: below 0x80 a read
// of the next 1 to 64 bytes (from 0x40 on, the same read 64 times over, as a
// flood); up to 0xFE the client taking some of what waits; 0xFF all of it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TelnetCall call(Board());
  Client client;
  call.Start();
  std::uint64_t fed = 0;
  for (std::size_t at = 0; at < size && !call.Over();) {
    const std::uint8_t op = data[at++];
    if (op < 0x80) {
      const std::size_t length = std::min<std::size_t>(1 + op % 64, size - at);
      const std::string_view bytes(reinterpret_cast<const char*>(data + at), length);
      at += length;
      for (int read = 0; read < (op >= 0x40 ? 64 : 1) && !call.Over(); ++read) {
        // The server waits for the client to take some first.
        while (!call.MayRead()) {
          const std::string_view unsent = call.Unsent();
          client.Receive(unsent.substr(0, 4096));
          call.Sent(std::min<std::size_t>(unsent.size(), 4096));
        }
        call.Take(bytes);
        fed += length;
        Check(call.Unsent().size() <= TelnetCall::kQueueLimit);
      }
    } else {
      const std::string_view unsent = call.Unsent();
      const std::size_t taken = op == 0xFF ? unsent.size() : std::min<std::size_t>(unsent.size(), (op - 0x7F) * 61u);
      client.Receive(unsent.substr(0, taken));
      call.Sent(taken);
    }
    Check(call.keys() <= fed);
  }
  client.Receive(call.Unsent());
  return 0;
}
