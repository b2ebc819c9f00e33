#include "art/normalise.hpp"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "art/screen_art.hpp"
#include "base/output_files.hpp"
#include "base/printable.hpp"
#include "base/stop.hpp"
#include "dos/read_only_file.hpp"
#include "emu/screen_file.hpp"
#include "pages/messages.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSauceTitleLength = 35;
constexpr int kNormaliseFailed = 1;

[[noreturn]] void CannotRead(const fs::path& in, int error) {
  IoErrorStop("read", in.string(), error, OpenFailure(in, error));
}

// CCYYMMDD of the file's last change, so the same file gives the same bytes.
std::string DateOf(const fs::path& in) {
  std::error_code error;
  const fs::file_time_type changed = fs::last_write_time(in, error);
  if (error) return {};
  const auto since_epoch = std::chrono::file_clock::to_sys(changed);
  const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(since_epoch)};
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return text;
}

Sauce RecordFor(const fs::path& in, const ScreenFileTail& tail) {
  if (tail.sauce) return tail.sauce->sauce;
  return Sauce{.title = in.stem().string().substr(0, kSauceTitleLength), .date = DateOf(in)};
}

// The preview's stop for what it cannot do, with the file named safely.
[[noreturn]] void Refuse(std::string_view message) { throw ProgramStop(kNormaliseFailed, Printable(message)); }

}  // namespace

std::string NormalisedScreenFile(const fs::path& in) {
  ArtScan scan;
  if (!ScanScreenFile(in, scan)) CannotRead(in, errno);
  ScreenFileTail tail;
  if (!ReadScreenFileTail(in, tail)) CannotRead(in, errno);
  try {
    return EncodeScreenFile(scan.screen, {.sauce = RecordFor(in, tail)});
  } catch (const std::invalid_argument& refused) {
    Refuse("cannot normalise " + in.string() + ": the " + refused.what());
  }
}

void NormaliseScreenFile(const fs::path& in, const std::optional<fs::path>& out) {
  const std::string bytes = NormalisedScreenFile(in);
  if (out) {
    // The input is read whole before anything is written, so OUT may be IN.
    WriteWholeFile(*out, bytes);
    return;
  }
  if (::isatty(STDOUT_FILENO))
    Refuse("give OUT, or send standard output to a file: the new " + in.string() + " is not for the terminal");
  WriteAll(STDOUT_FILENO, bytes, "standard output");
}

}  // namespace talovex
