// Hosts for standard streams that are not terminals: the console byte stream
// goes out unchanged, and the bytes coming in are the keys.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace talovex {

class StreamDisplay : public HostDisplay {
 public:
  // Bytes are collected and written in pieces of this size at the most, so a
  // page build costs a handful of system calls, not one per sequence.
  static constexpr std::size_t kBufferSize = 16 * 1024;

  explicit StreamDisplay(int fd, std::string name = "standard output") : fd_(fd), name_(std::move(name)) {}
  void Output(std::span<const std::uint8_t> bytes) override;
  void Present(const Screen&) override { Flush(); }
  // Writes what is collected; a failure is the I/O error stop.
  void Flush();

 private:
  int fd_;
  std::string name_;
  std::vector<std::uint8_t> buffer_;
};

// A standard output that is /dev/null: what would be written there is
// dropped unmade. The screen is still painted, since the capture reads it.
class NullDisplay : public HostDisplay {
 public:
  void Output(std::span<const std::uint8_t>) override {}
  bool KeepsStream() const override { return false; }
  void Present(const Screen&) override {}
};

// Whether fd is open on /dev/null: the character device of its device number.
bool IsNullDevice(int fd);

class StreamKeys : public HostKeys {
 public:
  explicit StreamKeys(int fd) : fd_(fd) {}
  std::optional<std::uint8_t> Poll() override;
  std::optional<std::uint8_t> Wait() override;

 private:
  bool Fill(int timeout_ms);
  int fd_;
  bool ended_ = false;
  std::deque<std::uint8_t> pending_;
};

}  // namespace talovex
