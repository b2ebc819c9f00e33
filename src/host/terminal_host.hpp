// Hosts for a real terminal: the emulated screen shown on it cell by cell,
// and its keys read raw and decoded into their DOS form.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "host/host.hpp"
#include "host/key_decoder.hpp"
#include "host/terminal_renderer.hpp"

namespace talovex {

class TerminalDisplay : public HostDisplay {
 public:
  using Clock = std::chrono::steady_clock;
  // Changes are shown at most this often between key waits.
  static constexpr Clock::duration kFrame = std::chrono::microseconds(16'667);
  // ... and the terminal never takes more than a tenth of the run: after a
  // slow paint the next one waits nine times as long.
  static constexpr int kSlowPaintFactor = 9;
  static constexpr unsigned kChangesPerClockRead = 16;
  // Every BEL the program writes rings (the error lines begin with two), but
  // a screen file made of bells is not passed on whole.
  static constexpr unsigned kBellsPerPaint = 64;

  // fd is the terminal; a terminal smaller than the screen is reported on
  // warning_fd once the terminal is given back.
  TerminalDisplay(int fd, int warning_fd);
  ~TerminalDisplay() override;  // gives the terminal back
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // The console's bytes never reach the terminal: only the cells do.
  void Output(std::span<const std::uint8_t>) override {}
  bool KeepsStream() const override { return false; }
  void Bell() override {
    if (bells_ < kBellsPerPaint) ++bells_;
  }
  void Changed(const Screen& screen) override;
  void Present(const Screen& screen) override;
  // The alternate screen from the next paint on, and the notice of a small
  // terminal.
  bool UseWholeScreen(HostKeys& keys) override;

 private:
  void Paint(const Screen& screen);
  void RepaintAfterResume();
  void Flush();
  TerminalSize QuerySize() const;
  void NoteSize(TerminalSize size);
  void ShowSmallNotice();

  int fd_;
  int warning_fd_;
  TerminalSize size_;
  // The last size smaller than the screen that a picture was painted at,
  // told after the exit.
  std::optional<TerminalSize> small_;
  bool whole_screen_ = false;
  bool notice_shown_ = false;
  TerminalRenderer renderer_;
  // The last picture painted, for a repaint after a stop.
  Screen last_;
  std::string out_;
  unsigned bells_ = 0;  // rung at the next paint, each of them
  Clock::time_point next_paint_{};
  unsigned changes_ = 0;
};

class TerminalKeys : public HostKeys {
 public:
  // Puts the terminal into raw mode until destruction: no echo, no line
  // editing, no signals from Ctrl-C (it arrives as code 3), no flow control,
  // no CR to LF translation. Output processing is left alone.
  explicit TerminalKeys(int fd);
  ~TerminalKeys() override;
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  std::optional<std::uint8_t> Poll() override;
  std::optional<std::uint8_t> Wait() override;

 private:
  // Reads what arrives within timeout_ms (-1: no limit) into the decoder.
  void Read(int timeout_ms);
  static KeyDecoder::Time Now();

  int fd_;
  bool ended_ = false;
  KeyDecoder decoder_;
};

}  // namespace talovex
