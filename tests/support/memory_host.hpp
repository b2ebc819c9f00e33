// In-memory hosts: a whole program run can be built in a test, its console
// stream kept as bytes and its keys given as a script.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "host/host.hpp"

namespace talovex {

class MemoryDisplay : public HostDisplay {
 public:
  void Output(std::span<const std::uint8_t> bytes) override { bytes_.append(bytes.begin(), bytes.end()); }
  void Bell() override { ++bells_; }
  void Present(const Screen&) override { ++presents_; }

  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }
  int bells() const { return bells_; }
  int presents() const { return presents_; }

 private:
  std::string bytes_;
  int bells_ = 0;
  int presents_ = 0;
};

// Keys typed ahead are waiting from the start (and are what a poll sees);
// the script is typed one key at a time, each only when the program blocks
// for a key. When both are used up the input has ended.
class ScriptedKeys : public HostKeys {
 public:
  explicit ScriptedKeys(std::string_view script = {}, std::string_view typed_ahead = {})
      : typed_(typed_ahead.begin(), typed_ahead.end()), script_(script.begin(), script.end()) {}
  std::optional<std::uint8_t> Poll() override { return Take(typed_); }
  std::optional<std::uint8_t> Wait() override {
    if (auto key = Take(typed_)) return key;
    return Take(script_);
  }
  void Type(std::string_view keys) { typed_.insert(typed_.end(), keys.begin(), keys.end()); }
  void AddScript(std::string_view keys) { script_.insert(script_.end(), keys.begin(), keys.end()); }
  std::size_t left() const { return typed_.size() + script_.size(); }

 private:
  static std::optional<std::uint8_t> Take(std::deque<std::uint8_t>& from) {
    if (from.empty()) return std::nullopt;
    const auto key = static_cast<std::uint8_t>(from.front());
    from.pop_front();
    return key;
  }
  std::deque<std::uint8_t> typed_;
  std::deque<std::uint8_t> script_;
};

}  // namespace talovex
