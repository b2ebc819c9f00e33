#include "os/network.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace talovex::os {
namespace {

constexpr int kBacklog = 64;

std::string AddressText(const sockaddr* address) {
  char host[NI_MAXHOST] = "";
  char service[NI_MAXSERV] = "";
  ::getnameinfo(address, address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in), host, sizeof host,
                service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV);
  const std::string text(host);
  return (text.find(':') != std::string::npos ? "[" + text + "]" : text) + ":" + service;
}

}  // namespace

Listener ListenOn(const std::string& address, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (const int error = ::getaddrinfo(address.c_str(), port.c_str(), &hints, &found); error != 0)
    return {.socket = kNoSocket, .bound = {}, .lookup_failure = ::gai_strerror(error), .error = 0};
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
  int last_error = 0;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      last_error = errno;
      continue;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, kBacklog) == 0) {
      sockaddr_storage bound{};
      socklen_t size = sizeof bound;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
      return {
          .socket = fd, .bound = AddressText(reinterpret_cast<sockaddr*>(&bound)), .lookup_failure = {}, .error = 0};
    }
    last_error = errno;
    ::close(fd);
  }
  return {.socket = kNoSocket, .bound = {}, .lookup_failure = {}, .error = last_error};
}

AcceptedCall AcceptCall(Socket listener) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  const int fd =
      ::accept4(static_cast<int>(listener), reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return {};
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return {.socket = fd, .peer = AddressText(reinterpret_cast<sockaddr*>(&peer))};
}

std::ptrdiff_t ReceiveSome(Socket socket, void* bytes, std::size_t size) {
  return ::recv(static_cast<int>(socket), bytes, size, 0);
}

std::ptrdiff_t SendSome(Socket socket, const void* bytes, std::size_t size) {
  return ::send(static_cast<int>(socket), bytes, size, MSG_NOSIGNAL);
}

void SendWhatFits(Socket socket, const void* bytes, std::size_t size) {
  ::send(static_cast<int>(socket), bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

void CloseSocket(Socket socket) { ::close(static_cast<int>(socket)); }

struct SocketWait::Polled {
  std::vector<pollfd> sockets;
};

SocketWait::SocketWait() : polled_(std::make_unique<Polled>()) {}
SocketWait::~SocketWait() = default;

void SocketWait::Clear() { polled_->sockets.clear(); }

void SocketWait::Add(Socket socket, bool read, bool write) {
  polled_->sockets.push_back(
      {static_cast<int>(socket), static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0)), 0});
}

bool SocketWait::Wait(int timeout_ms) {
  return ::poll(polled_->sockets.data(), polled_->sockets.size(), timeout_ms) >= 0;
}

bool SocketWait::Readable(std::size_t index) const { return (polled_->sockets[index].revents & POLLIN) != 0; }

bool SocketWait::Broken(std::size_t index) const {
  return (polled_->sockets[index].revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace talovex::os
