// The examples of talovex(5), read by the program's own readers: every
// example of the page is marked in its roff source by a comment line
//   .\" example: WHAT name=value name="a value" ...
// before it, its bytes are the lines between the next .EX and .EE, and what
// the marker says they give must be what the readers make of them, and must
// stand in the page's sentence after the example.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dos/dos_path.hpp"
#include "menus/kind_profile.hpp"
#include "menus/menu_kind.hpp"
#include "menus/menu_line.hpp"
#include "menus/records.hpp"
#include "run/config.hpp"
#include "run/drives.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarker = ".\\\" example: ";

struct Example {
  int line = 0;  // of the marker, for messages
  std::string what;
  std::map<std::string, std::string> says;
  std::vector<std::string> bytes;  // the lines shown, as the reader gets them
  std::string prose;               // the text after the example, as a reader sees it
};

// Text as man shows it: the escapes the page uses undone, fonts dropped.
std::string Unescaped(std::string_view roff) {
  std::string text;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] != '\\' || i + 1 == roff.size()) {
      text.push_back(roff[i]);
      continue;
    }
    const char next = roff[++i];
    if (next == 'e') text.push_back('\\');
    if (next == '-' || next == ' ') text.push_back(next);
    if (next == '&') continue;
    if (next == 'f') ++i;  // \fB, \fI, \fR, \fP
    if (next == '(' && roff.substr(i + 1, 2) == "dq") {
      text.push_back('"');
      i += 2;
    }
  }
  return text;
}

// name=value and name="value with blanks" pairs.
std::map<std::string, std::string> Pairs(std::string_view text) {
  std::map<std::string, std::string> pairs;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t equals = text.find('=', at);
    if (equals == std::string_view::npos) break;
    const std::string name(text.substr(at, equals - at));
    std::size_t end;
    std::string value;
    if (equals + 1 < text.size() && text[equals + 1] == '"') {
      end = text.find('"', equals + 2);
      value = std::string(text.substr(equals + 2, end - equals - 2));
      ++end;
    } else {
      end = std::min(text.find(' ', equals), text.size());
      value = std::string(text.substr(equals + 1, end - equals - 1));
    }
    pairs[name] = value;
    at = std::min(text.find_first_not_of(' ', end), text.size());
  }
  return pairs;
}

std::vector<Example> ExamplesOf(const std::string& page) {
  std::vector<std::string> lines;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<Example> examples;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with(kMarker)) continue;
    Example example{.line = static_cast<int>(i + 1)};
    const std::string_view rest = std::string_view(lines[i]).substr(kMarker.size());
    example.what = std::string(rest.substr(0, rest.find(' ')));
    if (rest.find(' ') != std::string_view::npos) example.says = Pairs(rest.substr(rest.find(' ') + 1));
    std::size_t j = i + 1;
    while (j < lines.size() && lines[j] != ".EX") ++j;
    for (++j; j < lines.size() && lines[j] != ".EE"; ++j) example.bytes.push_back(Unescaped(lines[j]));
    for (++j; j < lines.size() && !lines[j].starts_with(kMarker) && !lines[j].starts_with(".S"); ++j) {
      if (!lines[j].starts_with('.')) example.prose += Unescaped(lines[j]) + " ";
      if (lines[j].starts_with(".I") || lines[j].starts_with(".B")) example.prose += Unescaped(lines[j]) + " ";
    }
    examples.push_back(std::move(example));
  }
  return examples;
}

// Splits "a|b|" into "a", "b", "".
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t bar; (bar = list.find('|', start)) != std::string::npos; start = bar + 1)
    parts.push_back(list.substr(start, bar - start));
  parts.push_back(list.substr(start));
  return parts;
}

LineLayout LayoutNamed(const std::string& name) {
  if (name == "keyed") return LineLayout::Keyed;
  if (name == "door") return LineLayout::Door;
  if (name == "question") return LineLayout::Question;
  EXPECT_EQ(name, "whole");
  return LineLayout::Whole;
}

MenuKind KindNamed(const std::string& name) {
  const std::map<std::string, MenuKind> kinds = {
      {"main", MenuKind::Main}, {"questionnaire", MenuKind::Questionnaire}, {"sysop", MenuKind::Sysop}};
  EXPECT_TRUE(kinds.contains(name)) << name;
  return kinds.contains(name) ? kinds.at(name) : MenuKind::Main;
}

// What the readers make of an example, in the marker's terms.
std::map<std::string, std::string> Read(const Example& example) {
  test::TempDir dir;
  if (example.what == "source") {
    const MenuItem item = SplitMenuLine(example.bytes.at(0), LayoutNamed(example.says.at("layout")));
    std::map<std::string, std::string> got = {{"layout", example.says.at("layout")},
                                              {"description", item.Description},
                                              {"level", std::to_string(item.RequiredLevel)}};
    if (example.says.contains("key")) got["key"] = item.Key;
    return got;
  }
  if (example.what == "level") return {{"value", std::to_string(ParseLevelNumber(example.bytes.at(0)))}};
  if (example.what == "config") {
    std::string bytes;
    for (const std::string& line : example.bytes) bytes += line + "\r\n";
    test::WriteFile(dir / "TALOVEX.CFG", bytes);
    ConfigFile config;
    EXPECT_TRUE(config.Open(dir / "TALOVEX.CFG"));
    config.RewindConfig();
    std::string levels;
    for (bool first = true; !config.AtEnd(); first = false) levels += (first ? "" : "|") + config.ReadLine();
    return {{"root", config.BbsRoot()}, {"name", config.BbsName()}, {"levels", levels}};
  }
  if (example.what == "drive") {
    test::WriteFile(dir / "TALOVEX.DRV", example.bytes.at(0) + "\n");
    const DriveSettings settings = LoadDriveSettings(dir / "TALOVEX.DRV", {}, dir.path());
    EXPECT_TRUE(settings.problems.empty());
    return {{"home", example.says.at("home")},
            {"folder", FromDosPath(example.says.at("home"), settings.drives).string()}};
  }
  if (example.what == "record") {
    const RecordLayout& layout = example.says.at("layout") == "conference" ? kConferenceRecord : kFileAreaRecord;
    std::vector<std::uint8_t> record(layout.size, 0);
    for (const std::string& line : example.bytes) {
      std::istringstream bytes(line);
      std::size_t offset;
      char colon;
      bytes >> offset >> colon;
      for (unsigned value; bytes >> std::hex >> value;) record.at(offset++) = static_cast<std::uint8_t>(value);
    }
    const MenuItem item = DecodeRecord(layout, record);
    return {{"layout", example.says.at("layout")},
            {"level", std::to_string(item.RequiredLevel)},
            {"name", item.Description},
            {"mark", std::to_string(item.AreaMark)}};
  }
  EXPECT_EQ(example.what, "display");
  const KindProfile& profile = ProfileOf(KindNamed(example.says.at("kind")));
  std::string files;
  for (const std::string& line : example.bytes) {
    const std::optional<DisplayName> name = DisplayNameOf(profile, line, ParseLevelNumber(line));
    if (!name) break;
    files += (files.empty() ? "" : "|") + name->path;
  }
  return {{"kind", example.says.at("kind")}, {"files", files}};
}

TEST(FormatPage, EveryExampleGivesWhatThePageSays) {
  const std::vector<Example> examples = ExamplesOf(test::ReadFile(test::SourceDir() / "man" / "talovex.5"));
  std::map<std::string, int> seen;
  for (const Example& example : examples) {
    SCOPED_TRACE("talovex.5 line " + std::to_string(example.line) + ": " + example.what);
    ASSERT_FALSE(example.bytes.empty()) << "no .EX block after the marker";
    ++seen[example.what];
    if (example.says.contains("layout")) ++seen[example.says.at("layout")];
    EXPECT_EQ(Read(example), example.says);
    // The sentence after the example says it too.
    for (const auto& [name, value] : example.says) {
      if (name == "layout" || name == "kind" || name == "mark" || value.empty()) continue;
      for (const std::string& part : Split(value)) {
        if (part.empty()) continue;
        EXPECT_NE(example.prose.find(part), std::string::npos) << name << " " << part << " in: " << example.prose;
      }
    }
  }
  // Every kind of file the page describes, every line layout and both
  // record files have an example.
  for (const char* what : {"config", "drive", "source", "level", "record", "display", "keyed", "door", "question",
                           "whole", "conference", "file-area"})
    EXPECT_GT(seen[what], 0) << what;
}

}  // namespace
}  // namespace talovex
