// A screen file rewritten into the form TaloVex and every ANSI viewer draw
// alike: the picture TaloVex shows of it, every line placed by the cursor,
// no byte below the blank, a Ctrl-Z and the SAUCE record behind the text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace talovex {

// The new file's bytes: the picture as TaloVex draws `in` on a blank
// screen, cleared first so it shows the same over any screen, up to its
// SAUCE record whether or not a Ctrl-Z stands before it, with that record
// kept (its size and rows made true) or, without one, a record made of the
// file's name and its date. A control byte in the record's text becomes a
// '?', each field that held one told in a note. A failure is the I/O error
// stop naming `in`; a glyph the new file cannot carry (a control byte drawn
// as a glyph) stops with its row and column.
struct NormalisedFile {
  std::string bytes;
  std::vector<std::string> notes;  // lines for standard error, as they stand in the file
};
NormalisedFile NormalisedScreenFile(const std::filesystem::path& in);

// Writes the new file to `out` whole (a temporary file renamed over it), or
// to standard output without `out`, its notes on standard error, escaped; a
// terminal, as `out` or as standard
// output, is refused. `out` may name `in` itself: that is how a file is
// rewritten in place; nothing else ever writes over the input.
void NormaliseScreenFile(const std::filesystem::path& in, const std::optional<std::filesystem::path>& out);

}  // namespace talovex
