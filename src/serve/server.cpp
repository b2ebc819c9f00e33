#include "serve/server.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <memory>
#include <optional>

#include "base/printable.hpp"
#include "base/stop.hpp"
#include "base/write_all.hpp"
#include "os/network.hpp"
#include "os/process.hpp"
#include "pages/messages.hpp"
#include "serve/telnet_call.hpp"
#include "serve/web_view.hpp"

namespace talovex {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kSendSize = 16 * 1024;
constexpr int kBitsPerByte = 10;  // a start bit, eight data bits, a stop bit
constexpr std::string_view kBusy = "\r\nAll lines are busy: call again later.\r\n";
constexpr std::string_view kIdle = "\r\n\r\nNo key for too long: the call is ended.\r\n";

// "ADDR:PORT", an IPv6 address in brackets as on the command line.
std::string Where(const ServeOptions& options) {
  const bool ipv6 = options.address.find(':') != std::string::npos;
  return (ipv6 ? "[" + options.address + "]" : options.address) + ":" + options.port;
}

[[noreturn]] void ListenStop(const ServeOptions& options, std::string_view detail) {
  StopWithMessage(1, "cannot listen on " + Printable(Where(options)) + ": " + std::string(detail));
}

os::Socket Listen(const ServeOptions& options) {
  const os::Listener listener = os::ListenOn(options.address, options.port);
  if (!listener.lookup_failure.empty()) ListenStop(options, listener.lookup_failure);
  if (listener.socket == os::kNoSocket)
    ListenStop(
        options,
        std::string(std::strerror(listener.error)) +
            (listener.error == os::kPermissionDenied ? " (a port below 1024 is the system's: choose another)" : ""));
  const std::string line = "serving " + listener.bound + "\n";
  WriteAllOrStop(os::kStandardOutput, line.data(), line.size(), "standard output");
  return listener.socket;
}

// One call: its socket, and a telnet call or a browser's request and its
// answer on it, with the pace and the times that end it.
class Call {
 public:
  Call(os::Socket fd, std::string peer, const CallerBoard& board, const ServeOptions& options, Clock::time_point now)
      : fd_(fd),
        peer_(std::move(peer)),
        options_(options),
        telnet_(board),
        waiting_since_(now),
        last_sent_(now),
        opened_(now) {
    // A browser speaks first; a telnet client waits to be greeted.
    if (!options_.web_root) StartTelnet(now);
  }
  ~Call() { os::CloseSocket(fd_); }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  os::Socket fd() const { return fd_; }
  bool Pending() const {
    return mode_ == Mode::kWeb ? web_sent_ < web_out_.size() || !answer_->Done() : !telnet_.Unsent().empty();
  }
  // Nothing is left to send to a caller who said goodbye, or who closed
  // their side of the line and was sent all their keys asked for.
  bool Over() const {
    if (over_) return true;
    switch (mode_) {
      case Mode::kTelnet: return telnet_.Over() || (read_closed_ && telnet_.Idle());
      case Mode::kWeb: return !Pending();
      case Mode::kUndecided:
      case Mode::kHttp: return read_closed_;
    }
    return true;
  }
  // What the call waits for in the poll: the client's bytes while what they
  // can add fits the call's bound, and room to send when the pace allows.
  bool WaitsToRead() const {
    return !read_closed_ && (mode_ == Mode::kTelnet ? telnet_.MayRead() : mode_ != Mode::kWeb);
  }
  bool WaitsToSend(Clock::time_point now) const { return Pending() && NextSend(now) <= now; }

  // A client that has said nothing for a moment is a telnet client.
  bool Undecided() const { return mode_ == Mode::kUndecided; }
  Clock::time_point GreetAt() const { return opened_ + kBrowserWait; }
  void GreetIfDue(Clock::time_point now) {
    if (Undecided() && now >= GreetAt()) StartTelnet(now);
  }

  void Readable(bool readable, bool broken, Clock::time_point now) {
    if (!readable) {
      // A line that broke while the call was not read.
      if (broken) over_ = true;
      return;
    }
    char buffer[TelnetCall::kTakeLimit];
    const std::ptrdiff_t got = os::ReceiveSome(fd_, buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got < 0) {
      over_ = true;  // the line broke
      return;
    }
    if (got == 0) {
      // The client closed its side: what it asked for is still sent.
      read_closed_ = true;
      if (Undecided()) StartTelnet(now);
      return;
    }
    const std::string_view bytes(buffer, static_cast<std::size_t>(got));
    if (Undecided()) {
      if (MayBeHttp(bytes)) {
        mode_ = Mode::kHttp;
      } else {
        StartTelnet(now);
      }
    }
    if (mode_ == Mode::kHttp) return TakeRequest(bytes);
    if (mode_ == Mode::kTelnet) {
      const bool quiet = !Pending();
      const std::uint64_t keys = telnet_.keys();
      telnet_.Take(bytes);
      if (telnet_.keys() != keys) waiting_since_ = now;
      if (quiet) RestartPace(now);
    }
  }

  // Sends what the pace allows now.
  void Writable(Clock::time_point now) {
    if (mode_ == Mode::kWeb && web_sent_ == web_out_.size()) {
      web_out_.clear();
      web_sent_ = 0;
      answer_->Fill(web_out_, kSendSize);
    }
    const std::string_view unsent = Unsent();
    const std::size_t room = std::min({Allowed(now), unsent.size(), kSendSize});
    if (room == 0) return;
    const std::ptrdiff_t put = os::SendSome(fd_, unsent.data(), room);
    if (put < 0) {
      if (errno != EAGAIN && errno != EINTR) over_ = true;
      return;
    }
    paced_ += static_cast<std::size_t>(put);
    last_sent_ = now;
    if (mode_ == Mode::kWeb) {
      web_sent_ += static_cast<std::size_t>(put);
      return;
    }
    telnet_.Sent(static_cast<std::size_t>(put));
    if (telnet_.Unsent().empty()) {
      waiting_since_ = now;
    } else if (unsent.size() == static_cast<std::size_t>(put)) {
      // All went, and the keys typed meanwhile brought the next screen.
      RestartPace(now);
    }
  }

  // When the pace next lets a byte go; `now` when it may go at once.
  Clock::time_point NextSend(Clock::time_point now) const {
    if (options_.baud <= 0 || Allowed(now) > 0) return now;
    const double per_byte = static_cast<double>(kBitsPerByte) / static_cast<double>(options_.baud);
    return pace_start_ + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(per_byte * static_cast<double>(paced_ + 1)));
  }

  // A call that shows no sign of life is ended: no key for the time of
  // --idle once all was sent, or nothing read by its client for that long.
  Clock::time_point IdleDeadline() const {
    return (Pending() ? last_sent_ : waiting_since_) + std::chrono::seconds(options_.idle_seconds);
  }
  void EndIfIdle(Clock::time_point now) {
    if (now <= IdleDeadline()) return;
    over_ = true;
    if (mode_ == Mode::kTelnet && !telnet_.MayRead()) {
      Complain("dropped the call from " + peer_ + ": its client read nothing for " +
               std::to_string(options_.idle_seconds) + " seconds while it kept sending (" +
               std::to_string(telnet_.Unsent().size() / 1024) + " KiB were waiting for it)");
    } else if (mode_ == Mode::kTelnet || Undecided()) {
      os::SendWhatFits(fd_, kIdle.data(), kIdle.size());
    }
  }

 private:
  enum class Mode : std::uint8_t { kUndecided, kTelnet, kHttp, kWeb };
  static constexpr auto kBrowserWait = std::chrono::milliseconds(300);

  void StartTelnet(Clock::time_point now) {
    mode_ = Mode::kTelnet;
    telnet_.Start();
    RestartPace(now);
  }

  // A request's head, up to its blank line, then its answer.
  void TakeRequest(std::string_view bytes) {
    switch (request_.Feed(bytes)) {
      case RequestReader::State::kReading: return;
      case RequestReader::State::kRefused: over_ = true; return;
      case RequestReader::State::kWhole:
        mode_ = Mode::kWeb;
        answer_.emplace(request_.head(), *options_.web_root, options_.builds ? options_.builds->load() : 0);
        return;
    }
  }

  std::string_view Unsent() const {
    return mode_ == Mode::kWeb ? std::string_view(web_out_).substr(web_sent_) : telnet_.Unsent();
  }

  std::size_t Allowed(Clock::time_point now) const {
    if (options_.baud <= 0 || mode_ == Mode::kWeb) return kSendSize;
    const double seconds = std::chrono::duration<double>(now - pace_start_).count();
    const auto due = static_cast<std::size_t>(seconds * static_cast<double>(options_.baud) / kBitsPerByte);
    return due > paced_ ? due - paced_ : 0;
  }

  // The line was quiet: the pace starts again from here.
  void RestartPace(Clock::time_point now) {
    pace_start_ = now;
    paced_ = 0;
  }

  const os::Socket fd_;
  const std::string peer_;
  const ServeOptions& options_;
  Mode mode_ = Mode::kUndecided;
  TelnetCall telnet_;
  RequestReader request_;
  std::optional<WebAnswer> answer_;
  std::string web_out_;  // the piece of the answer being sent
  std::size_t web_sent_ = 0;
  Clock::time_point pace_start_{};
  std::size_t paced_ = 0;
  Clock::time_point waiting_since_;  // the last key, or the end of the last screen
  Clock::time_point last_sent_;
  Clock::time_point opened_;
  bool read_closed_ = false;
  bool over_ = false;
};

void Accept(os::Socket listener, std::list<Call>& calls, const CallerBoard& board, const ServeOptions& options) {
  for (;;) {
    os::AcceptedCall call = os::AcceptCall(listener);
    if (call.socket == os::kNoSocket) return;  // none waiting, or a call that hung up before it was taken
    if (calls.size() >= options.max_callers) {
      os::SendWhatFits(call.socket, kBusy.data(), kBusy.size());
      os::CloseSocket(call.socket);
      continue;
    }
    calls.emplace_back(call.socket, std::move(call.peer), board, options, Clock::now());
  }
}

int PollTimeout(const std::list<Call>& calls, Clock::time_point now) {
  Clock::time_point next = now + std::chrono::seconds(60);
  for (const Call& call : calls) {
    next = std::min(next, call.IdleDeadline() + std::chrono::milliseconds(1));
    // A byte due now waits for the socket's room in the poll itself.
    if (const Clock::time_point due = call.NextSend(now); call.Pending() && due > now) next = std::min(next, due);
    if (call.Undecided()) next = std::min(next, call.GreetAt());
  }
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
  // A pace's next byte may be due in less than a millisecond.
  return static_cast<int>(std::max<long long>(wait, next > now ? 1 : 0));
}

}  // namespace

bool ParseServeAddress(std::string_view text, ServeOptions& options) {
  std::string_view address;
  std::string_view port = text;
  if (text.starts_with('[')) {
    const std::size_t close = text.find("]:");
    if (close == std::string_view::npos) return false;
    address = text.substr(1, close - 1);
    port = text.substr(close + 2);
    if (address.find(':') == std::string_view::npos) return false;  // only an IPv6 address goes in brackets
  } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    address = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (address.find(':') != std::string_view::npos) return false;  // IPv6 goes in brackets
  }
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos ||
      std::stoul(std::string(port)) > 65535)
    return false;
  if (!address.empty()) options.address = std::string(address);
  options.port = std::string(port);
  return true;
}

void Serve(const CallerBoard& board, const ServeOptions& options) {
  const os::Socket listener = Listen(options);
  std::list<Call> calls;
  os::SocketWait waiting;
  for (;;) {
    Clock::time_point now = Clock::now();
    waiting.Clear();
    waiting.Add(listener, true, false);
    for (const Call& call : calls) waiting.Add(call.fd(), call.WaitsToRead(), call.WaitsToSend(now));
    if (!waiting.Wait(PollTimeout(calls, now)) && errno != EINTR)
      IoErrorStop("wait for the callers on", Where(options), errno);
    now = Clock::now();
    std::size_t i = 1;
    for (Call& call : calls) {
      const bool readable = waiting.Readable(i);
      const bool broken = waiting.Broken(i++);
      if (readable || broken) call.Readable(readable, broken, now);
      call.GreetIfDue(now);
      if (call.Pending()) call.Writable(now);
      call.EndIfIdle(now);
    }
    calls.remove_if([](const Call& call) { return call.Over(); });
    if (waiting.Readable(0)) Accept(listener, calls, board, options);
  }
}

}  // namespace talovex
