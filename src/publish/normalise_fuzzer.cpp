// Arbitrary screen files through --normalise's reader of the SAUCE record
// and its encoder. The first byte says how the file is made of the rest: as
// it stands, or with the last bytes (up to a record's 121) behind a SAUCE00
// signature as a record, with or without a Ctrl-Z before it. What must hold
// of every file the encoder takes: its text has no byte below the blank but
// ESC and the line ends, no line over 255 bytes, a Ctrl-Z where its record
// says the text ends, a record whose text fields hold no control byte and
// are the input's own with '?' for each control byte, a note for each field
// changed; and the new file normalised again is the same file, with no note.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "art/normalise.hpp"
#include "base/stop.hpp"
#include "emu/screen_file.hpp"
#include "support/fuzz_check.hpp"
#include "support/fuzz_folder.hpp"

namespace {

using talovex::test::Check;

constexpr std::size_t kRecordFields = talovex::kSauceSize - 7;  // after the signature

bool HoldsControlByte(std::string_view text) {
  for (const char ch : text)
    if (talovex::IsControlGlyph(static_cast<std::uint8_t>(ch))) return true;
  return false;
}

std::string Safe(std::string text) {
  for (char& ch : text)
    if (talovex::IsControlGlyph(static_cast<std::uint8_t>(ch))) ch = '?';
  return text;
}

std::string FileOf(const std::uint8_t* data, std::size_t size) {
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::uint8_t mode = data[0];
  if ((mode & 1) == 0) return std::string(rest);
  const std::size_t fields = std::min(rest.size(), kRecordFields);
  std::string file(rest.substr(0, rest.size() - fields));
  if ((mode & 2) != 0) file += talovex::kEndOfText;
  std::string record = "SAUCE00" + std::string(rest.substr(rest.size() - fields));
  record.resize(talovex::kSauceSize, ' ');
  return file + record;
}

std::optional<talovex::NormalisedFile> Normalised(const std::filesystem::path& in) {
  try {
    return talovex::NormalisedScreenFile(in);
  } catch (const talovex::ProgramStop&) {
    return std::nullopt;  // a glyph the new file cannot carry, told with its place
  }
}

void CheckText(std::string_view text) {
  std::size_t line = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b == '\r') {
      Check(i + 1 < text.size() && text[i + 1] == '\n' && line <= 255);
      line = 0;
      ++i;
      continue;
    }
    Check(b == 0x1B || !talovex::IsControlGlyph(b));
    ++line;
  }
  Check(line == 0);  // every line ends in CR LF
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const talovex::FuzzFolder folder;
  const std::string input = FileOf(data, size);
  const std::filesystem::path in = folder / "IN.ANS";
  folder.Write(in, input);
  const std::optional<talovex::SauceTail> given = talovex::DecodeSauce(input, input.size());
  if (given) Check(given->start <= input.size() - talovex::kSauceSize);

  const std::optional<talovex::NormalisedFile> first = Normalised(in);
  if (!first) return 0;
  const std::string& out = first->bytes;
  const std::optional<talovex::SauceTail> made = talovex::DecodeSauce(out, out.size());
  Check(made.has_value());
  Check(made->text_size < out.size() && out[made->text_size] == talovex::kEndOfText);
  Check(made->start == made->text_size + 1);
  CheckText(std::string_view(out).substr(0, made->text_size));
  const talovex::Sauce& record = made->sauce;
  for (const std::string* field : {&record.title, &record.author, &record.group, &record.date, &record.font})
    Check(!HoldsControlByte(*field));
  Check(!HoldsControlByte(record.comments));
  if (given) {
    const talovex::Sauce& old = given->sauce;
    Check(record.title == Safe(old.title) && record.author == Safe(old.author) && record.group == Safe(old.group));
    Check(record.comments == Safe(old.comments).substr(0, record.comments.size()));
    std::size_t changed = 0;
    for (const std::string* field : {&old.title, &old.author, &old.group, &old.date, &old.font, &old.comments})
      changed += HoldsControlByte(*field) ? 1 : 0;
    Check(first->notes.size() == changed);
  } else {
    Check(first->notes.empty());
  }

  folder.Write(in, out);
  const std::optional<talovex::NormalisedFile> again = Normalised(in);
  Check(again.has_value());
  Check(again->bytes == out && again->notes.empty());
  return 0;
}
