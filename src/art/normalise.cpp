#include "art/normalise.hpp"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "art/screen_art.hpp"
#include "base/output_files.hpp"
#include "base/printable.hpp"
#include "base/shown_path.hpp"
#include "base/stop.hpp"
#include "dos/read_only_file.hpp"
#include "emu/screen_file.hpp"
#include "os/process.hpp"
#include "os/terminal.hpp"
#include "pages/messages.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSauceTitleLength = 35;
constexpr int kNormaliseFailed = 1;

[[noreturn]] void CannotRead(const fs::path& in, int error) {
  IoErrorStop("read", ShownPath(in), error, OpenFailure(in, error));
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

// A control byte in a record's text would act on a terminal that shows it
// (an art viewer's listing, a file list): in the new record each stands as
// this, so every field keeps its length.
constexpr char kControlStandIn = '?';

bool HoldsControlByte(std::string_view text) {
  for (const char ch : text)
    if (IsControlGlyph(static_cast<std::uint8_t>(ch))) return true;
  return false;
}

void StandInForControlBytes(std::string& text) {
  for (char& ch : text)
    if (IsControlGlyph(static_cast<std::uint8_t>(ch))) ch = kControlStandIn;
}

// The file's own record with its text fields made safe, each field that held
// a control byte told in a note (the comments by their first such line).
Sauce SafeRecord(Sauce sauce, const fs::path& in, std::vector<std::string>& notes) {
  const struct {
    std::string_view name;
    std::string* text;
  } fields[] = {{.name = "title", .text = &sauce.title},    {.name = "author", .text = &sauce.author},
                {.name = "group", .text = &sauce.group},    {.name = "date", .text = &sauce.date},
                {.name = "font name", .text = &sauce.font}, {.name = "comments", .text = &sauce.comments}};
  for (const auto& field : fields) {
    if (!HoldsControlByte(*field.text)) continue;
    std::string name(field.name);
    std::string_view shown = *field.text;
    if (field.text == &sauce.comments) {
      std::size_t line = 0;
      while (!HoldsControlByte(shown.substr(line * kSauceCommentLine, kSauceCommentLine))) ++line;
      shown = shown.substr(line * kSauceCommentLine, kSauceCommentLine);
      name = "comment line " + std::to_string(line + 1);
    }
    notes.push_back(ShownPath(in) + ": the SAUCE " + name + " holds control bytes (\"" + std::string(shown) +
                    "\"): the new record has a " + kControlStandIn + " for each");
    StandInForControlBytes(*field.text);
  }
  return sauce;
}

Sauce RecordFor(const fs::path& in, const ScreenFileTail& tail, std::vector<std::string>& notes) {
  if (tail.sauce) return SafeRecord(tail.sauce->sauce, in, notes);
  Sauce made{.title = in.stem().string().substr(0, kSauceTitleLength), .date = DateOf(in)};
  StandInForControlBytes(made.title);
  return made;
}

// The preview's stop for what it cannot do, with the file named safely.
[[noreturn]] void Refuse(std::string_view message) { throw ProgramStop(kNormaliseFailed, Printable(message)); }

}  // namespace

NormalisedFile NormalisedScreenFile(const fs::path& in) {
  ScreenFileTail tail;
  if (!ReadScreenFileTail(in, tail)) CannotRead(in, errno);
  // The record is the file's, not its picture, whether or not a Ctrl-Z
  // stands before it: the new file has one.
  ArtScan scan;
  if (!ScanScreenFile(in, scan, tail.sauce ? std::optional(tail.sauce->start) : std::nullopt)) CannotRead(in, errno);
  NormalisedFile file;
  try {
    file.bytes = EncodeScreenFile(scan.screen, {.sauce = RecordFor(in, tail, file.notes)});
    return file;
  } catch (const std::invalid_argument& refused) {
    Refuse("cannot normalise " + ShownPath(in) + ": the " + refused.what());
  }
}

void NormaliseScreenFile(const fs::path& in, const std::optional<fs::path>& out) {
  // The art's sequences would drive the terminal, and the file is not kept.
  if (out && os::NamesATerminal(*out))
    Refuse(ShownPath(*out) + " is a terminal: give a file as OUT; the new " + ShownPath(in) +
           " is not for the terminal");
  if (!out && os::IsTerminal(os::kStandardOutput))
    Refuse("give OUT, or send standard output to a file: the new " + ShownPath(in) + " is not for the terminal");
  const NormalisedFile file = NormalisedScreenFile(in);
  for (const std::string& note : file.notes) Complain(note);
  const std::string& bytes = file.bytes;
  if (out) {
    // The input is read whole before anything is written, so OUT may be IN.
    WriteWholeFile(*out, bytes);
    return;
  }
  WriteAll(os::kStandardOutput, bytes, "standard output");
}

}  // namespace talovex
