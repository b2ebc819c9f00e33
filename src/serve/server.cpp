#include "serve/server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <memory>

#include "base/stop.hpp"
#include "base/write_all.hpp"
#include "serve/telnet.hpp"
#include "serve/web_view.hpp"

namespace talovex {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadSize = 4096;
constexpr std::size_t kSendSize = 16 * 1024;
// Keys typed while a page is still being sent wait here; more are dropped,
// as a modem's buffer would.
constexpr std::size_t kTypeAheadLimit = 32;
constexpr int kBitsPerByte = 10;  // a start bit, eight data bits, a stop bit
constexpr std::string_view kBusy = "\r\nAll lines are busy: call again later.\r\n";
constexpr std::string_view kIdle = "\r\n\r\nNo key for too long: the call is ended.\r\n";

std::string AddressText(const sockaddr* address) {
  char host[NI_MAXHOST] = "";
  char service[NI_MAXSERV] = "";
  getnameinfo(address, address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in), host, sizeof host,
              service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV);
  const std::string text(host);
  return (text.find(':') != std::string::npos ? "[" + text + "]" : text) + ":" + service;
}

[[noreturn]] void ListenStop(const ServeOptions& options, std::string_view detail) {
  StopWithMessage(1, "cannot listen on " + options.address + ":" + options.port + ": " + std::string(detail));
}

int Listen(const ServeOptions& options) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(options.address.c_str(), options.port.c_str(), &hints, &found); error != 0)
    ListenStop(options, gai_strerror(error));
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
  int last_error = 0;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      last_error = errno;
      continue;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 64) == 0) {
      sockaddr_storage bound{};
      socklen_t size = sizeof bound;
      getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
      const std::string line = "serving " + AddressText(reinterpret_cast<sockaddr*>(&bound)) + "\n";
      WriteAllOrStop(STDOUT_FILENO, line.data(), line.size(), "standard output");
      return fd;
    }
    last_error = errno;
    close(fd);
  }
  ListenStop(options, std::string(std::strerror(last_error)) +
                          (last_error == EACCES ? " (a port below 1024 is the system's: choose another)" : ""));
}

// One call: its socket, its telnet codec and view, and the bytes on their
// way to the client.
class Call : private telnet::Events {
 public:
  Call(int fd, const CallerBoard& board, const ServeOptions& options, Clock::time_point now)
      : fd_(fd), options_(options), view_(board), last_key_(now), last_sent_(now), opened_(now) {
    // A browser speaks first; a telnet client waits to be greeted.
    if (!options_.web_root) StartTelnet();
  }
  ~Call() { close(fd_); }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  int fd() const { return fd_; }
  bool Pending() const { return sent_ < out_.size(); }
  // Nothing is left to send to a caller who said goodbye.
  bool Over() const { return over_ || ((view_.hung_up() || mode_ == Mode::kWeb) && !Pending()); }

  // A client that has said nothing for a moment is a telnet client.
  bool Undecided() const { return mode_ == Mode::kUndecided; }
  Clock::time_point GreetAt() const { return opened_ + kBrowserWait; }
  void GreetIfDue(Clock::time_point now) {
    if (Undecided() && now >= GreetAt()) StartTelnet();
  }

  void Readable(Clock::time_point now) {
    char buffer[kReadSize];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) {
      over_ = true;  // the client closed, or the line broke
      return;
    }
    last_key_ = now;
    const std::string_view bytes(buffer, static_cast<std::size_t>(got));
    if (Undecided()) {
      if (MayBeHttp(bytes)) {
        mode_ = Mode::kHttp;
      } else {
        StartTelnet();
      }
    }
    if (mode_ == Mode::kHttp) return TakeRequest(bytes);
    if (mode_ == Mode::kTelnet) codec_.Feed(bytes, *this);
  }

  // Sends what the pace allows now.
  void Writable(Clock::time_point now) {
    const std::size_t room = std::min({Allowed(now), out_.size() - sent_, kSendSize});
    if (room == 0) return;
    const ssize_t put = send(fd_, out_.data() + sent_, room, MSG_NOSIGNAL);
    if (put < 0) {
      if (errno != EAGAIN && errno != EINTR) over_ = true;
      return;
    }
    sent_ += static_cast<std::size_t>(put);
    paced_ += static_cast<std::size_t>(put);
    last_sent_ = now;
    if (!Pending()) {
      out_.clear();
      sent_ = 0;
      TakeTypeAhead();
    }
  }

  // When the pace next lets a byte go; `now` when it may go at once.
  Clock::time_point NextSend(Clock::time_point now) const {
    if (options_.baud <= 0 || Allowed(now) > 0) return now;
    const double per_byte = static_cast<double>(kBitsPerByte) / static_cast<double>(options_.baud);
    return pace_start_ + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(per_byte * static_cast<double>(paced_ + 1)));
  }

  // A call that shows no sign of life is ended.
  bool IdleAt(Clock::time_point now) const {
    const auto idle = std::chrono::seconds(options_.idle_seconds);
    return now - last_key_ > idle || (Pending() && now - last_sent_ > idle);
  }
  Clock::time_point IdleDeadline() const {
    const auto idle = std::chrono::seconds(options_.idle_seconds);
    return std::min(last_key_ + idle, Pending() ? last_sent_ + idle : last_key_ + idle);
  }

  void SayGoodbye(std::string_view text) {
    send(fd_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    over_ = true;
  }

 private:
  enum class Mode : std::uint8_t { kUndecided, kTelnet, kHttp, kWeb };
  static constexpr auto kBrowserWait = std::chrono::milliseconds(300);

  void StartTelnet() {
    mode_ = Mode::kTelnet;
    Queue(codec_.Opening());
    std::string shown;
    view_.Start(shown);
    Queue(telnet::Codec::Escape(shown));
  }

  // A request's head, up to its blank line, then the whole response.
  void TakeRequest(std::string_view bytes) {
    head_.append(bytes.substr(0, kRequestHeadLimit - std::min(kRequestHeadLimit, head_.size())));
    if (!MayBeHttp(head_)) {
      over_ = true;
      return;
    }
    if (head_.find("\r\n\r\n") == std::string::npos) {
      if (head_.size() >= kRequestHeadLimit) over_ = true;
      return;
    }
    mode_ = Mode::kWeb;
    Queue(WebResponse(head_, *options_.web_root, options_.builds ? options_.builds->load() : 0));
    head_.clear();
  }

  std::size_t Allowed(Clock::time_point now) const {
    if (options_.baud <= 0 || mode_ == Mode::kWeb) return kSendSize;
    const double seconds = std::chrono::duration<double>(now - pace_start_).count();
    const auto due = static_cast<std::size_t>(seconds * static_cast<double>(options_.baud) / kBitsPerByte);
    return due > paced_ ? due - paced_ : 0;
  }

  void Queue(std::string_view bytes) {
    if (bytes.empty()) return;
    if (!Pending()) {
      // The line was quiet: the pace starts again from here.
      pace_start_ = Clock::now();
      paced_ = 0;
    }
    out_.append(bytes);
  }

  void Show(std::string_view keys) {
    std::string shown;
    view_.Keys(keys, shown);
    Queue(telnet::Codec::Escape(shown));
  }

  void TakeTypeAhead() {
    if (type_ahead_.empty()) return;
    const std::string keys = std::move(type_ahead_);
    type_ahead_.clear();
    Show(keys);
  }

  void Keys(std::string_view keys) override {
    if (Pending()) {
      type_ahead_.append(keys.substr(0, kTypeAheadLimit - std::min(kTypeAheadLimit, type_ahead_.size())));
      return;
    }
    Show(keys);
  }
  void Reply(std::string_view bytes) override { Queue(bytes); }
  void WindowSize(int, int) override {}  // the pages are 80 columns whatever the window
  void Interrupt() override { over_ = true; }

  const int fd_;
  const ServeOptions& options_;
  telnet::Codec codec_;
  CallerView view_;
  std::string out_;
  std::size_t sent_ = 0;
  std::string type_ahead_;
  Clock::time_point pace_start_{};
  std::size_t paced_ = 0;
  Clock::time_point last_key_;
  Clock::time_point last_sent_;
  Mode mode_ = Mode::kUndecided;
  std::string head_;
  Clock::time_point opened_;
  bool over_ = false;
};

void Accept(int listener, std::list<Call>& calls, const CallerBoard& board, const ServeOptions& options) {
  for (;;) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // none waiting, or a call that hung up before it was taken
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (calls.size() >= options.max_callers) {
      send(fd, kBusy.data(), kBusy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      close(fd);
      continue;
    }
    calls.emplace_back(fd, board, options, Clock::now());
  }
}

int PollTimeout(const std::list<Call>& calls, Clock::time_point now) {
  Clock::time_point next = now + std::chrono::seconds(60);
  for (const Call& call : calls) {
    next = std::min(next, call.IdleDeadline() + std::chrono::milliseconds(1));
    if (call.Pending()) next = std::min(next, call.NextSend(now));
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
  const int listener = Listen(options);
  std::list<Call> calls;
  std::vector<pollfd> polled;
  for (;;) {
    Clock::time_point now = Clock::now();
    polled.assign(1, pollfd{listener, POLLIN, 0});
    for (const Call& call : calls) {
      const bool send_now = call.Pending() && call.NextSend(now) <= now;
      polled.push_back({call.fd(), static_cast<short>(POLLIN | (send_now ? POLLOUT : 0)), 0});
    }
    if (poll(polled.data(), polled.size(), PollTimeout(calls, now)) < 0 && errno != EINTR)
      IoErrorStop("wait for the callers on", options.address + ":" + options.port, errno);
    now = Clock::now();
    std::size_t i = 1;
    for (Call& call : calls) {
      const short events = polled[i++].revents;
      if (events & (POLLIN | POLLHUP | POLLERR)) call.Readable(now);
      call.GreetIfDue(now);
      if (call.Pending()) call.Writable(now);
      if (call.IdleAt(now)) call.SayGoodbye(kIdle);
    }
    calls.remove_if([](const Call& call) { return call.Over(); });
    if (polled[0].revents & POLLIN) Accept(listener, calls, board, options);
  }
}

}  // namespace talovex
