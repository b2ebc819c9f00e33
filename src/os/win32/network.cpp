#include "os/network.hpp"

// winsock2.h brings windows.h after it; the other order would bring the old
// winsock.h too.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace talovex::os {
namespace {

constexpr int kBacklog = 64;

// Winsock's own numbers, as the C runtime's errno the layers above read; the
// C runtime has no number for a port taken, whose words the listener gives.
int ErrnoOf(int error) {
  switch (error) {
    case WSAEWOULDBLOCK: return EAGAIN;
    case WSAEINTR: return EINTR;
    case WSAEACCES: return EACCES;
    case WSAEINVAL: return EINVAL;
    case WSAEMFILE: return EMFILE;
    case WSAENOBUFS: return ENOMEM;
    default: return EIO;
  }
}

// Sets errno from the last Winsock error: for the layers above, as POSIX does.
void SetErrno() { errno = ErrnoOf(::WSAGetLastError()); }

// The system's words for a Winsock error, on one line.
std::string SystemWords(int error) {
  char* words = nullptr;
  const DWORD size =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                       reinterpret_cast<char*>(&words), 0, nullptr);
  std::string text = size > 0 && words ? std::string(words, size) : "error " + std::to_string(error);
  if (words) ::LocalFree(words);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}

// The words of the errors a listen meets, as POSIX's C library has them
// (the C runtime here has no numbers for them); else the system's own.
std::string ErrorWords(int error) {
  switch (error) {
    case WSAEADDRINUSE: return "Address already in use";
    case WSAEADDRNOTAVAIL: return "Cannot assign requested address";
    case WSAEAFNOSUPPORT: return "Address family not supported by protocol";
    // Windows keeps no port below 1024 for itself, as the message of POSIX's
    // error says, but ranges of its own, and a port another program has for
    // itself alone is refused so too.
    case WSAEACCES:
      return "Permission denied (Windows keeps the port for itself, or another program holds it: choose another)";
    default: return SystemWords(error);
  }
}

// Winsock is started once in the process, at the first listen, and stays.
bool WinsockStarted() {
  static const int started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data);
  }();
  return started == 0;
}

SOCKET Native(Socket socket) { return static_cast<SOCKET>(socket); }

std::string AddressText(const sockaddr* address) {
  char host[NI_MAXHOST] = "";
  char service[NI_MAXSERV] = "";
  ::getnameinfo(address, address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in), host, sizeof host,
                service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV);
  const std::string text(host);
  return (text.find(':') != std::string::npos ? "[" + text + "]" : text) + ":" + service;
}

// Never waits, and is not handed on to the programs started.
bool MakeOwn(SOCKET socket) {
  u_long on = 1;
  return ::ioctlsocket(socket, FIONBIO, &on) == 0 &&
         ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0) != 0;
}

// Opens one of the addresses to listen on: none with the error's number.
SOCKET OpenListener(const addrinfo& address, int& error) {
  const SOCKET socket =
      ::WSASocketW(address.ai_family, address.ai_socktype, address.ai_protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) {
    error = ::WSAGetLastError();
    return INVALID_SOCKET;
  }
  // Windows' SO_REUSEADDR lets another program take the same port; a port of
  // our own is what POSIX's gives, and Windows reuses one in TIME_WAIT anyway.
  const BOOL on = TRUE;
  ::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  // An IPv6 socket takes IPv4 calls too, as Linux's do unless told.
  if (address.ai_family == AF_INET6) {
    const DWORD off = 0;
    ::setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&off), sizeof off);
  }
  if (::bind(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0 && ::listen(socket, kBacklog) == 0 &&
      MakeOwn(socket))
    return socket;
  error = ::WSAGetLastError();
  ::closesocket(socket);
  return INVALID_SOCKET;
}

}  // namespace

Listener ListenOn(const std::string& address, const std::string& port) {
  if (!WinsockStarted())
    return {.socket = kNoSocket, .bound = {}, .lookup_failure = SystemWords(WSASYSNOTREADY), .error = 0};
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (const int error = ::getaddrinfo(address.c_str(), port.c_str(), &hints, &found); error != 0)
    return {.socket = kNoSocket, .bound = {}, .lookup_failure = SystemWords(error), .error = 0};
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
  int last_error = 0;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    const SOCKET socket = OpenListener(*a, last_error);
    if (socket == INVALID_SOCKET) continue;
    sockaddr_storage bound{};
    int size = sizeof bound;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &size);
    return {.socket = static_cast<Socket>(socket),
            .bound = AddressText(reinterpret_cast<sockaddr*>(&bound)),
            .lookup_failure = {},
            .error = 0};
  }
  const int number = ErrnoOf(last_error);
  if (number == EIO || last_error == WSAEACCES)
    return {.socket = kNoSocket, .bound = {}, .lookup_failure = ErrorWords(last_error), .error = 0};
  return {.socket = kNoSocket, .bound = {}, .lookup_failure = {}, .error = number};
}

AcceptedCall AcceptCall(Socket listener) {
  sockaddr_storage peer{};
  int size = sizeof peer;
  const SOCKET socket = ::accept(Native(listener), reinterpret_cast<sockaddr*>(&peer), &size);
  if (socket == INVALID_SOCKET) return {};
  if (!MakeOwn(socket)) {
    ::closesocket(socket);
    return {};
  }
  const BOOL on = TRUE;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  return {.socket = static_cast<Socket>(socket), .peer = AddressText(reinterpret_cast<sockaddr*>(&peer))};
}

// Windows raises no signal for a broken line, and every socket here never
// waits: the flags POSIX needs for both are not needed.
std::ptrdiff_t ReceiveSome(Socket socket, void* bytes, std::size_t size) {
  const int got =
      ::recv(Native(socket), static_cast<char*>(bytes), static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
  if (got == SOCKET_ERROR) SetErrno();
  return got == SOCKET_ERROR ? -1 : got;
}

std::ptrdiff_t SendSome(Socket socket, const void* bytes, std::size_t size) {
  const int put = ::send(Native(socket), static_cast<const char*>(bytes),
                         static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
  if (put == SOCKET_ERROR) SetErrno();
  return put == SOCKET_ERROR ? -1 : put;
}

void SendWhatFits(Socket socket, const void* bytes, std::size_t size) { SendSome(socket, bytes, size); }

void CloseSocket(Socket socket) { ::closesocket(Native(socket)); }

struct SocketWait::Polled {
  std::vector<WSAPOLLFD> sockets;
};

SocketWait::SocketWait() : polled_(std::make_unique<Polled>()) {}
SocketWait::~SocketWait() = default;

void SocketWait::Clear() { polled_->sockets.clear(); }

void SocketWait::Add(Socket socket, bool read, bool write) {
  // Normal data only: out-of-band data is never read, and WSAPoll refuses
  // some of the bands POLLIN names.
  polled_->sockets.push_back(
      {Native(socket), static_cast<short>((read ? POLLRDNORM : 0) | (write ? POLLWRNORM : 0)), 0});
}

bool SocketWait::Wait(int timeout_ms) {
  if (::WSAPoll(polled_->sockets.data(), static_cast<ULONG>(polled_->sockets.size()), timeout_ms) != SOCKET_ERROR)
    return true;
  SetErrno();
  return false;
}

// Windows tells a caller's closed side as a hang-up, where POSIX says there
// is something to read (the end): a socket waited on for its bytes is read,
// to find it.
bool SocketWait::Readable(std::size_t index) const {
  const WSAPOLLFD& polled = polled_->sockets[index];
  return (polled.revents & POLLRDNORM) != 0 || ((polled.events & POLLRDNORM) != 0 && (polled.revents & POLLHUP) != 0);
}

bool SocketWait::Broken(std::size_t index) const {
  return (polled_->sockets[index].revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace talovex::os
