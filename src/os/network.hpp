// The network as the telnet server needs it: a socket that listens for
// calls, the calls it takes, their bytes both ways, and one wait for them
// all. A failure is kNoSocket, -1 or false with errno set.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace talovex::os {

// A socket: a small number like an open file on POSIX, a handle on Windows,
// which is wider than an int and never an open file of the C runtime.
using Socket = std::intptr_t;
inline constexpr Socket kNoSocket = -1;

// The error of a listen on a port the system keeps for itself.
inline constexpr int kPermissionDenied = EACCES;

// What listening gave: the socket, and where it listens ("ADDR:PORT", an
// IPv6 address in brackets); or no socket, with the system's words for an
// address that could not be looked up (or for an error the C runtime has no
// number for), or else the error of the last address tried.
struct Listener {
  Socket socket = kNoSocket;
  std::string bound;
  std::string lookup_failure;
  int error = 0;
};
// Listens on the first of the addresses that `address` and `port` name that
// takes it; the socket never waits and is not handed on to programs started.
Listener ListenOn(const std::string& address, const std::string& port);

// A call taken from a listener: its socket (never waiting, sent on at once,
// not handed on), and who called, as "ADDR:PORT".
struct AcceptedCall {
  Socket socket = kNoSocket;
  std::string peer;
};
// The next call waiting: no socket when none is, or it hung up before it was
// taken.
AcceptedCall AcceptCall(Socket listener);

// Reads what the caller sent, up to `size` bytes: the count (0 once the
// caller closed their side), or -1 with errno set.
std::ptrdiff_t ReceiveSome(Socket socket, void* bytes, std::size_t size);
// Sends what the socket takes of `bytes`, never raising a signal for a line
// that broke: the count sent, or -1 with errno set.
std::ptrdiff_t SendSome(Socket socket, const void* bytes, std::size_t size);
// Sends what the socket takes of `bytes` now, without waiting: a last word
// to a call being ended, whose fate is not followed.
void SendWhatFits(Socket socket, const void* bytes, std::size_t size);
void CloseSocket(Socket socket);

// One wait for many sockets: each added with what it waits for, then, after
// Wait, what came of it. The list is kept from one wait to the next.
class SocketWait {
 public:
  SocketWait();
  ~SocketWait();
  SocketWait(const SocketWait&) = delete;
  SocketWait& operator=(const SocketWait&) = delete;

  void Clear();
  void Add(Socket socket, bool read, bool write);
  // Waits until a socket is ready as asked, or for `timeout_ms`: false with
  // errno set.
  bool Wait(int timeout_ms);
  // After a wait: the socket's bytes (or its end) are there to read.
  bool Readable(std::size_t index) const;
  // After a wait: the line broke, or the other side hung up.
  bool Broken(std::size_t index) const;

 private:
  struct Polled;
  std::unique_ptr<Polled> polled_;
};

}  // namespace talovex::os
