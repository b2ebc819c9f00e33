/*
 * Checks a folder holding TALOVEX.CFG and the menu sources it leads to, and reports what would
 * stop the program, spoil a menu or leave one empty. CheckSources prints the findings that
 * SourceChecker gathers in one run. The configuration comes first, because it supplies the level
 * lines and the BBS home that the later steps work from. Each menu kind's source is then read as
 * text lines or fixed-size records into a common list of entries. Width and line checks happen
 * during that reading, while the checks for clashing keys and empty menus need the finished list.
 */
#include "preview/source_check.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <span>

#include "base/printable.hpp"
#include "dos/dos_path.hpp"
#include "dos/dos_text.hpp"
#include "dos/record_file.hpp"
#include "emu/screen.hpp"
#include "menus/kind_profile.hpp"
#include "menus/menu_line.hpp"
#include "menus/records.hpp"
#include "menus/style_layout.hpp"
#include "preview/display_names.hpp"
#include "preview/names.hpp"
#include "preview/output_files.hpp"
#include "run/config.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLineLimit = DosTextFile::kLineLimit;
constexpr std::size_t kDosNameLength = 8;
// Only numbers the findings: CheckConfig counts on from here, so it must match the line at which
// reading starts after RewindConfig.
constexpr int kFirstLevelLine = 3;
// The tail of several messages, so it has to read on after a comma or a colon.
constexpr std::string_view kEveryone = "it reads as 0 and the entry shows to every caller";

struct Level {
  std::string text;
  std::int16_t value;
  int line;
};

// One entry as the composer will see it, for the checks across entries.
struct Entry {
  // The place as findings print it: a line number such as "2" for text sources, or "record 3" for
  // record files.
  std::string where;
  // May hold no character at all, so test for empty before taking key[0].
  std::string key;
  std::int16_t level;
  bool shown;  // has a description
};

// In quotes, control characters written as \xNN so the report stays readable.
std::string Quoted(std::string_view text) { return "\"" + Printable(text) + "\""; }

std::string_view SkipSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

std::string_view SkipSign(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return text;
}

bool AllDecimal(std::string_view text) {
  // all_of is true for an empty range, so the test for empty keeps "" and a lone sign from
  // counting as numbers.
  return !text.empty() && std::ranges::all_of(text, [](char ch) { return ch >= '0' && ch <= '9'; });
}

// A text that reads as 0 because it is 0, not because it is no number.
bool SpellsZero(std::string_view text) {
  // Takes blanks, then one sign, then a $, in that order: "-0" and " $00" spell zero, while "-"
  // and "$" leave nothing and do not.
  text = SkipSign(SkipSpaces(text));
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  return !text.empty() && std::ranges::all_of(text, [](char ch) { return ch == '0'; });
}

// Why a level text does not give the number it seems to say; nothing when it
// does.
std::optional<std::string> LevelTextProblem(std::string_view text) {
  const std::int16_t value = ParseLevelNumber(text);
  const std::string_view digits = SkipSign(SkipSpaces(text));
  // A result of 0 is ambiguous, so the text itself decides: "0" passes, and "abc" goes on to find
  // its reason. The tests below run from the most specific cause to the general one.
  if (value == 0 && !SpellsZero(text)) {
    if (SkipSpaces(text).empty()) return "the level is empty, so " + std::string(kEveryone);
    // The text has a character that is no blank by now, so back() is valid. This test must precede
    // the digit test, since "12 " with its blank is not all digits and would get the vaguer
    // message.
    if (text.back() == ' ')
      return "the level " + Quoted(text) + " ends in a space, so it is no number: " + std::string(kEveryone);
    if (AllDecimal(digits)) return "the level " + Quoted(text) + " is too large: " + std::string(kEveryone);
    return "the level " + Quoted(text) + " is not a number, so " + std::string(kEveryone);
  }
  // Ten digits at most reach 9999999999, which fits a long long, so stoll cannot throw here.
  if (AllDecimal(digits) && digits.size() <= 10) {
    long long exact = std::stoll(std::string(digits));
    if (SkipSpaces(text).front() == '-') exact = -exact;
    // Catches numbers that were cut to 16 bits but did not become 0: for "70000" exact is 70000,
    // which no 16-bit value can equal.
    if (exact != value)
      return "the level " + Quoted(text) + " is outside -32768 to 32767 and reads as " + std::to_string(value);
  }
  return std::nullopt;
}

// Folds only a to z, whatever the locale, so other bytes compare as they are.
char UpperKey(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

// The characters DOS refuses in a file name.
bool DosNameCharacter(unsigned char ch) {
  // The unsigned parameter matters: bytes above 127 would be negative as signed characters and
  // fail the first test. That test also refuses the blank and the control characters.
  return ch > ' ' && std::string_view("\"*+,./:;<=>?[\\]|").find(static_cast<char>(ch)) == std::string_view::npos;
}

std::optional<std::string> DosNameProblem(std::string_view stem) {
  // talovex refuses the line and stops there, so that is the problem to name
  // first.
  if (const std::optional<char> refused = ByteRefusedInName(stem))
    return "the character " + Quoted(std::string(1, *refused)) + ", which stops talovex";
  for (char ch : stem) {
    if (DosNameCharacter(static_cast<unsigned char>(ch))) continue;
    return ch == ' ' ? std::string("a blank") : "the character " + Quoted(std::string(1, ch));
  }
  // Counted last, so a name that is both too long and badly spelled is reported for its character.
  if (stem.size() > kDosNameLength) return "more than 8 characters before the dot";
  return std::nullopt;
}

// The display file a level's menu of this kind goes to.
std::string DisplayNameFor(const KindProfile& profile, const Level& level) {
  // The questionnaire's empty line writes nothing; it is named by its ALL name.
  const std::optional<DisplayName> name = DisplayNameOf(profile, level.text, level.value);
  // The view points into name or into the profile, and name ends with this function, so the result
  // has to be returned as a copy.
  const std::string_view path = name ? std::string_view(name->path) : profile.AllName;
  // Every name stands in the DISPLAY directory; what follows it is the file's
  // name, the level line whole, a separator in it included.
  const std::size_t directory = profile.AllName.size() - DosBaseName(profile.AllName).size();
  // The directory part is measured on AllName and cut from path at the same length. With an
  // AllName of DISPLAY\ABC.ANS, 15 characters with a base name of 7, the cut falls after 8. Taking
  // the base name of path instead would lose the part of a level line before a separator.
  return std::string(path.substr(directory));
}

std::string StyleList(const std::vector<std::pair<int, int>>& styles) {
  std::string text;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    // Three styles read "a, b and c": the last one is joined with "and", those before it with a
    // comma.
    if (i > 0) text += i + 1 == styles.size() ? " and " : ", ";
    text += "style " + std::to_string(styles[i].first) + " has room for " + std::to_string(styles[i].second);
  }
  return text;
}

// Asks for whole lines, beyond what the program itself would read, so that callers can measure how
// far a line exceeds the limit.
std::vector<std::string> ReadWholeLines(DosTextFile& file) {
  std::vector<std::string> lines;
  while (!file.AtEnd()) lines.push_back(file.ReadLine(DosTextFile::kWholeLine));
  return lines;
}

// Good for one Run: the findings are moved out at its end, and the levels would be added a second
// time by another.
class SourceChecker {
 public:
  explicit SourceChecker(fs::path dir) : dir_(std::move(dir)) {}

  std::vector<Finding> Run() {
    if (!fs::is_directory(dir_)) {
      Report(dir_, "", "is not a folder");
      return std::move(findings_);
    }
    const bool config_read = CheckConfig();
    // Done even when the configuration failed, because these files are looked up in dir_ and need
    // neither the levels nor the BBS home.
    CheckScreenFiles();
    if (config_read) {
      CheckDisplayFolder();
      for (MenuKind kind : kAllMenuKinds) CheckKind(kind);
      // Has to follow the loop, which collects the empty menus of all kinds by level line.
      ReportEmptyLevels();
    }
    return std::move(findings_);
  }

 private:
  std::string Shown(const fs::path& path) const {
    // The comparison is by text alone. A path outside the folder starts with "..", and one that
    // cannot be related comes back empty; both are shown in full.
    const fs::path relative = path.lexically_relative(dir_);
    // The folder itself is named as it was given, not as ".".
    if (!relative.empty() && relative != "." && *relative.begin() != "..") return relative.generic_string();
    return path.generic_string();
  }

  void Report(const fs::path& file, std::string where, std::string message) {
    findings_.push_back({Shown(file), std::move(where), std::move(message)});
  }

  // A path of the BBS, in DOS form relative to its home.
  fs::path BbsPath(std::string_view dos_relative) const { return FindExisting(root_ / FromDosPath(dos_relative)); }

  // Fills levels_ and root_. The result is true only when the BBS home is a folder, which the
  // source checks rely on; the level lines are checked either way.
  bool CheckConfig() {
    config_path_ = FindExisting(dir_ / "TALOVEX.CFG");
    ConfigFile config;
    if (!config.Open(config_path_)) {
      Report(config_path_, "",
             "cannot be read (" + std::string(std::strerror(errno)) +
                 "): talovex stops at start-up without its configuration");
      return false;
    }
    config.RewindConfig();
    for (int line = kFirstLevelLine; !config.AtEnd(); ++line) {
      std::string text = config.ReadLine();
      // Parsed before the next line moves the text away.
      const std::int16_t value = ParseLevelNumber(text);
      levels_.push_back({std::move(text), value, line});
    }
    CheckLineLengths(config_path_, 1);
    if (levels_.empty()) Report(config_path_, "", "has no security level lines (line 3 on): no menu is built");
    for (const Level& level : levels_) CheckLevelLine(level);
    CheckQuestionnaireEnd();

    const fs::path home = FromDosPath(config.BbsRoot());
    // A relative home is taken from the checked folder and not from the current directory, so the
    // result does not depend on where the tool is started.
    root_ = FindExisting(home.is_absolute() ? home : dir_ / home);
    if (fs::is_directory(root_)) return true;
    Report(config_path_, "1",
           "the BBS home " + Quoted(config.BbsRoot()) + " is no folder here (" + Shown(root_) +
               "): no menu source can be read");
    return false;
  }

  void CheckLineLengths(const fs::path& path, int first_line) {
    DosTextFile file;
    if (!file.Open(path)) return;
    const std::vector<std::string> lines = ReadWholeLines(file);
    for (std::size_t i = static_cast<std::size_t>(first_line - 1); i < lines.size(); ++i)
      if (lines[i].size() > kLineLimit) Report(path, std::to_string(i + 1), LongLineMessage(lines[i].size()));
  }

  static std::string LongLineMessage(std::size_t length) {
    return "the line is " + std::to_string(length) + " characters long: only its first 255 are read";
  }

  // Makes up to two findings for one line: one for the number it gives, one for the file names
  // built from it. An empty line is left to CheckQuestionnaireEnd.
  void CheckLevelLine(const Level& level) {
    const std::string where = std::to_string(level.line);
    if (level.text.empty()) return;
    // Only whether there is a problem counts here. The message is another one, since a bad level
    // line changes which level the menus are built for.
    if (LevelTextProblem(level.text)) Report(config_path_, where, LevelLineMessage(level));
    std::vector<std::string> bad_names;
    std::string reason;
    for (MenuKind kind : kAllMenuKinds) {
      const KindProfile& profile = ProfileOf(kind);
      const std::string name = DisplayNameFor(profile, level);
      // Names that do not carry the level text are passed over: the fixed name of a single file,
      // and the ALL name.
      if (profile.NameRule == DisplayNameRule::Single || name == DosBaseName(profile.AllName)) continue;
      // Drops the dot and the three letters after it, as the limit of 8 applies to the part
      // before: ABCD100.ANS leaves ABCD100, which has 7 characters and fits.
      const std::string stem = name.substr(0, name.size() - 4);
      if (std::optional<std::string> problem = DosNameProblem(stem)) {
        // The first reason stands for the whole list, so one bad level line gives one finding and
        // not one for each menu kind.
        if (reason.empty()) reason = *problem;
        bad_names.push_back(name);
      }
    }
    if (bad_names.empty()) return;
    std::string names;
    for (const std::string& name : bad_names) names += (names.empty() ? "" : ", ") + name;
    Report(config_path_, where,
           "the level line " + Quoted(level.text) + " gives no valid DOS file name (" + reason + "): " + names);
  }

  static std::string LevelLineMessage(const Level& level) {
    std::string message = "the level line " + Quoted(level.text) +
                          " is not a plain number: the menus are built for level " + std::to_string(level.value);
    if (!level.text.empty() && level.text.back() == ' ') message += " (it ends in a space)";
    return message;
  }

  // An empty level line ends the questionnaire's run: the levels after it
  // get no questionnaire menu.
  void CheckQuestionnaireEnd() {
    const auto empty = std::ranges::find_if(levels_, [](const Level& level) { return level.text.empty(); });
    if (empty == levels_.end() || empty + 1 == levels_.end()) return;
    Report(config_path_, std::to_string(empty->line),
           "the empty level line ends the " + KindTitle(MenuKind::Questionnaire) +
               " run: the levels on the lines after it get no questionnaire menu");
  }

  void CheckScreenFiles() {
    for (std::string_view name : kProgramScreenFiles) {
      const fs::path path = FindExisting(dir_ / name);
      // A folder with the right name does not count, so it is reported as missing too.
      if (fs::is_regular_file(path)) continue;
      std::string effect;
      if (name == "TALOVEX.ANS") {
        effect = "talovex stops with an I/O error at its title screen";
      } else if (name == "MENUS.ANS") {
        effect = "talovex stops with an I/O error when it shows the style chooser";
      } else {
        // Takes the fifth character of the name as the style number. A screen file added to the
        // list without a digit there needs a branch of its own.
        effect = "building a menu in style " + std::string(1, name[4]) + " stops talovex with an I/O error";
      }
      Report(path, "", "missing: " + effect);
    }
  }

  void CheckDisplayFolder() {
    const fs::path display = BbsPath("DISPLAY");
    if (!fs::is_directory(display))
      Report(display, "", "missing: talovex stops with an I/O error when it writes the first display file");
  }

  // The levels whose display files stay: a single file keeps the last
  // level's menu, and the questionnaire stops at an empty level line.
  std::vector<Level> LevelsKept(const KindProfile& profile) const {
    // Needed before back(), which has no meaning on an empty list.
    if (levels_.empty()) return {};
    // Relies on levels_ keeping the order of the file, since the last line written is the one
    // whose menu remains.
    if (profile.NameRule == DisplayNameRule::Single) return {levels_.back()};
    if (profile.NameRule == DisplayNameRule::PerLevel) return levels_;
    std::vector<Level> kept;
    for (const Level& level : levels_) {
      if (level.text.empty()) break;
      kept.push_back(level);
    }
    return kept;
  }

  void CheckKind(MenuKind kind) {
    const KindProfile& profile = ProfileOf(kind);
    const fs::path path = BbsPath(profile.SourcePath);
    std::vector<Entry> entries;
    // Both readers fill entries in file order and report their own failures. A source that could
    // not be read ends here, so it does not also appear as an empty menu for each level.
    const bool read = profile.Records == nullptr ? ReadTextSource(kind, profile, path, entries)
                                                 : ReadRecordSource(kind, profile, path, entries);
    if (!read) return;
    // Keys can only clash where the caller picks an entry by its key; other kinds skip this.
    if (profile.Marker == MarkerKind::Key) CheckDuplicateKeys(profile, path, entries);
    CheckEmptyLevels(kind, profile, entries);
  }

  void ReportUnreadable(MenuKind kind, const fs::path& path) {
    // Saved first, because building the strings below may change errno. For the same reason
    // callers must come here directly after the failed Open.
    const int error = errno;
    const std::string effect = "the " + KindTitle(kind) + " is not built (talovex shows its error screen and goes on)";
    Report(path, "",
           (error == ENOENT ? std::string("missing") : "cannot be read (" + std::string(std::strerror(error)) + ")") +
               ": " + effect);
  }

  bool ReadTextSource(MenuKind kind, const KindProfile& profile, const fs::path& path, std::vector<Entry>& entries) {
    DosTextFile file;
    if (!file.Open(path)) {
      ReportUnreadable(kind, path);
      return false;
    }
    const std::vector<std::string> lines = ReadWholeLines(file);
    // The first line is the source's header, never an entry.
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::string where = std::to_string(i + 1);
      if (lines[i].size() > kLineLimit) Report(path, where, LongLineMessage(lines[i].size()));
      // Cut to the limit so that the fields are split from the part of the line that counts, not
      // from text beyond it.
      const std::string line = lines[i].substr(0, kLineLimit);
      const MenuItem item = SplitMenuLine(line, profile.Layout);
      CheckLine(profile, path, where, line, item);
      CheckWidth(kind, profile, path, where, item.Description.size());
      // Entries without a description are kept too, marked as not shown; the later checks skip
      // them by that mark.
      entries.push_back({where, item.Key, item.RequiredLevel, !item.Description.empty()});
    }
    return true;
  }

  void CheckLine(const KindProfile& profile, const fs::path& path, const std::string& where, std::string_view line,
                 const MenuItem& item) {
    if (line.empty()) return;
    // Comes before the key and level tests, as neither matters for an entry that does not appear.
    if (item.Description.empty()) {
      std::string message = "the line gives no description, so the entry is never shown";
      if (profile.Layout == LineLayout::Door) message += " (a door line loses its first two characters)";
      Report(path, where, message);
      return;
    }
    const MenuLineFields fields = SplitMenuLineFields(line, profile.Layout);
    if (fields.key.size() > 1)
      Report(path, where,
             "the key " + Quoted(fields.key) + " is longer than one character: only " + Quoted(item.Key) +
                 " is shown and used");
    // This layout has no level field, so its absence must not be reported below.
    if (profile.Layout == LineLayout::Whole) return;
    // A missing field and a field with a bad number are different cases: the optional is empty
    // only for the first.
    if (!fields.level) {
      Report(path, where, "the line has no level field, so " + std::string(kEveryone));
    } else if (std::optional<std::string> problem = LevelTextProblem(*fields.level)) {
      Report(path, where, *problem);
    }
  }

  // A description is written whole, over whatever stands to its right.
  void CheckWidth(MenuKind kind, const KindProfile& profile, const fs::path& path, const std::string& where,
                  std::size_t length) {
    if (length == 0) return;
    std::vector<std::pair<int, int>> into_right;
    std::vector<std::pair<int, int>> past_edge;
    for (int style = 1; style <= 4; ++style) {
      const StyleLayout layout = LookupStyleLayout(kind, static_cast<LayoutStyle>(style));
      // The room is counted from where the description starts. With left column 5, right column 41
      // and offset 3, it starts in column 8 and has 41 - 8 = 33 characters before the right
      // column.
      const int left_room = layout.RightColumn - (layout.LeftColumn + profile.DescriptionOffset);
      // The + 1 counts the last column itself. In the same example the text starts in column 44
      // and can fill 44 to 80, which is 37 characters, so a description of 35 is too long only on
      // the left.
      const int right_room = kColumns - (layout.RightColumn + profile.DescriptionOffset) + 1;
      // Filling the room exactly is allowed; only a longer text runs over.
      if (static_cast<int>(length) > left_room) into_right.emplace_back(style, left_room);
      if (static_cast<int>(length) > right_room) past_edge.emplace_back(style, right_room);
    }
    const std::string size = "the description has " + std::to_string(length) + " characters: ";
    if (!into_right.empty())
      Report(path, where, size + "in the left column it runs into the right column (" + StyleList(into_right) + ")");
    if (!past_edge.empty())
      Report(path, where, size + "in the right column it runs past column 80 (" + StyleList(past_edge) + ")");
  }

  bool ReadRecordSource(MenuKind kind, const KindProfile& profile, const fs::path& path, std::vector<Entry>& entries) {
    RecordFile file;
    if (!file.Open(path, profile.Records->size)) {
      ReportUnreadable(kind, path);
      return false;
    }
    std::error_code error;
    // This overload reports through error instead of throwing, so a failure becomes a finding and
    // the check goes on.
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
      Report(path, "", "cannot be read (" + error.message() + ")");
      return false;
    }
    // The finding does not end the reading: of 1000 bytes in 300-byte records, 100 are left over,
    // and the three whole records are still checked.
    if (const std::uintmax_t rest = size % profile.Records->size; rest != 0)
      Report(path, "",
             "is " + std::to_string(size) + " bytes long, not a whole number of " +
                 std::to_string(profile.Records->size) + "-byte records: talovex stops with an I/O error at its last " +
                 std::to_string(rest) + " bytes");
    std::vector<std::uint8_t> record(profile.Records->size);
    // Dividing drops the incomplete record, so Read is asked for whole ones only.
    for (std::uintmax_t i = 0; i < size / profile.Records->size; ++i) {
      file.Read(record);
      const MenuItem item = DecodeRecord(*profile.Records, record);
      const std::string where = "record " + std::to_string(i + 1);
      CheckWidth(kind, profile, path, where, item.Description.size());
      entries.push_back({where, item.Key, item.RequiredLevel, !item.Description.empty()});
    }
    return true;
  }

  // Two entries with one key are a conflict only for callers who see both.
  void CheckDuplicateKeys(const KindProfile& profile, const fs::path& path, const std::vector<Entry>& entries) {
    const std::vector<Level> kept = LevelsKept(profile);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Entry& later = entries[i];
      if (!later.shown || later.key.empty()) continue;
      // Looks only at earlier entries, so a pair is compared once and the finding lands on the
      // later line.
      for (std::size_t j = 0; j < i; ++j) {
        const Entry& first = entries[j];
        // Compares the first character without regard to case, so "a" and "A" clash.
        if (!first.shown || first.key.empty() || UpperKey(first.key[0]) != UpperKey(later.key[0])) continue;
        // A caller sees an entry from its level upward, so seeing both takes the higher of the
        // two. Entries at 10 and 50 sharing a key do not clash if the levels are 20 and 40, but do
        // once a level of 100 is added.
        const std::int16_t both = std::max(first.level, later.level);
        const auto seer = std::ranges::find_if(kept, [both](const Level& level) { return level.value >= both; });
        // No level sees this pair, but another earlier entry with the same key may still clash, so
        // the search goes on.
        if (seer == kept.end()) continue;
        Report(path, later.where,
               "the key " + Quoted(later.key) + " is already used on line " + first.where + ": callers of level " +
                   std::to_string(seer->value) + " see both entries");
        // One clash is enough for an entry; without this, a key used many times would give a
        // finding for each pair.
        break;
      }
    }
  }

  void CheckEmptyLevels(MenuKind kind, const KindProfile& profile, const std::vector<Entry>& entries) {
    for (const Level& level : LevelsKept(profile)) {
      // Uses the same rule as the key check: an entry shows when its level is not above the
      // caller's. A source without entries makes this false, so its menu counts as empty for the
      // levels kept.
      const bool any = std::ranges::any_of(entries, [&](const Entry& e) { return e.shown && e.level <= level.value; });
      if (!any)
        empty_menus_[level.line].push_back("the " + KindTitle(kind) + " (" + DisplayNameFor(profile, level) + ")");
    }
  }

  // One finding per level line, naming every menu that stays empty for it.
  void ReportEmptyLevels() {
    for (const auto& [line, menus] : empty_menus_) {
      // The search cannot fail, since the map's keys are line numbers taken from levels_. The line
      // is copied under a new name because C++17 does not let a lambda capture a structured
      // binding.
      const auto level = std::ranges::find_if(levels_, [wanted = line](const Level& l) { return l.line == wanted; });
      std::string list;
      for (std::size_t i = 0; i < menus.size(); ++i)
        list += (i == 0 ? "" : i + 1 == menus.size() ? " and " : ", ") + menus[i];
      Report(config_path_, std::to_string(line),
             "level " + std::to_string(level->value) + " sees no entry of " + list +
                 (menus.size() == 1 ? ": its display file shows an empty menu"
                                    : ": their display files show empty menus"));
    }
  }

  fs::path dir_;
  fs::path config_path_;
  // Set by CheckConfig; BbsPath builds on it, so no BBS path may be asked for before that.
  fs::path root_;
  std::vector<Level> levels_;
  // Keyed by line and not by level value, so two lines giving the same level stay separate, and
  // the findings come out in line order.
  std::map<int, std::vector<std::string>> empty_menus_;  // by level line
  std::vector<Finding> findings_;
};

}  // namespace

// Gives "TALOVEX.CFG:4: message", or "TALOVEX.CFG: message" when the finding concerns the file as
// a whole.
std::string FormatFinding(const Finding& finding) {
  std::string text = finding.file;
  if (!finding.where.empty()) text += ":" + finding.where;
  return text + ": " + finding.message;
}

std::vector<Finding> FindSourceProblems(const std::filesystem::path& dir) { return SourceChecker(dir).Run(); }

// Returns true when nothing was found. The report is built completely before it is written, with
// the summary line last.
bool CheckSources(const std::filesystem::path& dir, int fd) {
  const std::vector<Finding> findings = FindSourceProblems(dir);
  std::string out;
  for (const Finding& finding : findings) out += FormatFinding(finding) + "\n";
  if (findings.empty()) {
    out += "talovex-preview: no problems found in " + dir.string() + "\n";
  } else {
    out += "talovex-preview: " + std::to_string(findings.size()) + (findings.size() == 1 ? " problem" : " problems") +
           " found in " + dir.string() + "\n";
  }
  WriteAll(fd, out, "standard output");
  return findings.empty();
}

}  // namespace talovex
