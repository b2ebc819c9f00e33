#include "check/source_check.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <span>

#include "art/screen_art.hpp"
#include "base/printable.hpp"
#include "base/shown_path.hpp"
#include "check/template_check.hpp"
#include "dos/display_file.hpp"
#include "dos/dos_path.hpp"
#include "dos/dos_text.hpp"
#include "dos/read_only_file.hpp"
#include "dos/record_file.hpp"
#include "emu/dos_chars.hpp"
#include "emu/screen.hpp"
#include "menus/kind_profile.hpp"
#include "menus/menu_line.hpp"
#include "menus/records.hpp"
#include "menus/style_layout.hpp"
#include "os/files.hpp"
#include "os/process.hpp"
#include "os/this_program.hpp"
#include "pages/display_names.hpp"
#include "pages/messages.hpp"
#include "pages/names.hpp"
#include "run/config.hpp"
#include "run/drives.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDosNameLength = 8;
constexpr int kBbsNameLine = 2;
constexpr int kFirstLevelLine = 3;
constexpr std::string_view kEveryone = "it reads as 0 and the entry shows to every caller";
constexpr std::string_view kWriteLevel = "write the level as a plain number, as in 10";

struct Level {
  std::string text;
  std::int16_t value;
  int line;
};

struct LevelMark {
  std::int16_t value;
  int line;
};

// Levels in the order of their lines, kept only as far as the question
// "which is the first one at least this high" needs them: each one higher
// than all before it. However long the configuration, that is at most one
// per level number.
class LevelIndex {
 public:
  void Add(LevelMark level) {
    if (rising_.empty() || level.value > rising_.back().value) rising_.push_back(level);
  }
  std::optional<LevelMark> FirstAtLeast(std::int16_t value) const {
    const auto it = std::ranges::lower_bound(rising_, value, {}, &LevelMark::value);
    if (it == rising_.end()) return std::nullopt;
    return *it;
  }
  std::optional<std::int16_t> Highest() const {
    if (rising_.empty()) return std::nullopt;
    return rising_.back().value;
  }

 private:
  std::vector<LevelMark> rising_;
};

// The first entry with a key that a built level sees, by the key's letter.
struct KeyUse {
  std::string where;
  std::int16_t level;
};

// What the checks across entries keep of a kind's entries as they are read.
struct KindEntries {
  // The longest description that fits its column in every style: one
  // longer is the source's finding, and the templates are checked as if it
  // were mended, so a long name is never blamed on the art.
  std::size_t fitting = 0;
  EntryFacts facts;
  std::optional<std::int16_t> lowest_level;  // of the entries with a description
  std::array<std::optional<KeyUse>, 256> first_use;
};

// A line as the program reads it (its first 255 characters) and its whole
// length, read in pieces however long it is.
struct SourceLine {
  std::string text;
  std::size_t length = 0;
};

SourceLine ReadSourceLine(DosTextFile& file) {
  SourceLine line;
  line.text = file.ReadLine(kLineLimit, &line.length);
  return line;
}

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
  return !text.empty() && std::ranges::all_of(text, [](char ch) { return ch >= '0' && ch <= '9'; });
}

// A text that reads as 0 because it is 0, not because it is no number.
bool SpellsZero(std::string_view text) {
  text = SkipSign(SkipSpaces(text));
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  return !text.empty() && std::ranges::all_of(text, [](char ch) { return ch == '0'; });
}

// Why a level text does not give the number it seems to say; nothing when it
// does.
std::optional<std::string> LevelTextProblem(std::string_view text) {
  const std::int16_t value = ParseLevelNumber(text);
  const std::string_view digits = SkipSign(SkipSpaces(text));
  if (value == 0 && !SpellsZero(text)) {
    if (SkipSpaces(text).empty()) return "the level is empty, so " + std::string(kEveryone);
    if (text.back() == ' ')
      return "the level " + Quoted(text) + " ends in a space, so it is no number: " + std::string(kEveryone);
    if (AllDecimal(digits)) return "the level " + Quoted(text) + " is too large: " + std::string(kEveryone);
    return "the level " + Quoted(text) + " is not a number, so " + std::string(kEveryone);
  }
  if (AllDecimal(digits) && digits.size() <= 10) {
    long long exact = std::stoll(std::string(digits));
    if (SkipSpaces(text).front() == '-') exact = -exact;
    if (exact != value)
      return "the level " + Quoted(text) + " is outside -32768 to 32767 and reads as " + std::to_string(value);
  }
  return std::nullopt;
}

// Whether DOS takes the character in a file name: not a blank, a control
// byte or one of the characters it gives a meaning of its own.
bool AllowedInDosName(unsigned char ch) {
  return ch > ' ' && std::string_view("\"*+,./:;<=>?[\\]|").find(static_cast<char>(ch)) == std::string_view::npos;
}

// Where talovex itself refuses a level line as part of a file name it stops,
// so that is the problem to name first. Its own rule decides.
std::optional<std::string> StopsTalovex(std::string_view level_text) {
  if (const std::optional<char> refused = ByteRefusedInName(level_text))
    return "the character " + Quoted(std::string(1, *refused)) + ", which stops talovex";
  return std::nullopt;
}

// The stem holds the level line, which StopsTalovex has passed already.
std::optional<std::string> DosNameProblem(std::string_view stem) {
  for (char ch : stem) {
    if (AllowedInDosName(static_cast<unsigned char>(ch))) continue;
    return ch == ' ' ? std::string("a blank") : "the character " + Quoted(std::string(1, ch));
  }
  if (stem.size() > kDosNameLength) return "more than 8 characters before the dot";
  return std::nullopt;
}

// The display file a level's menu of this kind goes to.
std::string DisplayNameFor(const KindProfile& profile, const Level& level) {
  // The questionnaire's empty line writes nothing; it is named by its ALL name.
  const std::optional<DisplayName> name = DisplayNameOf(profile, level.text, level.value);
  const std::string_view path = name ? std::string_view(name->path) : profile.AllName;
  // Every name stands in the DISPLAY directory; what follows it is the file's
  // name, the level line whole, a separator in it included.
  const std::size_t directory = profile.AllName.size() - DosBaseName(profile.AllName).size();
  return std::string(path.substr(directory));
}

// The bytes a caller's terminal acts on instead of drawing them.
constexpr struct {
  char byte;
  std::string_view name;
} kTerminalControls[] = {
    {.byte = '\a', .name = "a bell (BEL)"},
    {.byte = '\b', .name = "a backspace (BS)"},
    {.byte = '\t', .name = "a tab"},
    {.byte = '\n', .name = "a line feed (LF)"},
    {.byte = '\v', .name = "a vertical tab"},
    {.byte = '\f', .name = "a form feed (FF), which clears the screen"},
    {.byte = '\r', .name = "a carriage return (CR)"},
    {.byte = '\x0e', .name = "a shift out (SO)"},
    {.byte = '\x0f', .name = "a shift in (SI)"},
    {.byte = '\x1b', .name = "an escape (ESC)"},
    {.byte = '\x7f', .name = "a delete (DEL)"},
};

std::string_view TerminalControlName(char byte) {
  for (const auto& control : kTerminalControls)
    if (control.byte == byte) return control.name;
  return {};
}

// The demo's record files are made from a text file beside them, one record
// a line ("#" lines and empty ones aside): the line a record comes from.
class RecordSourceLines {
 public:
  explicit RecordSourceLines(const fs::path& text) {
    // A text file of this system's own, with LF line ends.
    std::ifstream file(text);
    if (!file) return;
    name_ = text.filename().string();
    std::string read;
    for (int line = 1; lines_.size() < kMostRecords && std::getline(file, read); ++line)
      if (!read.empty() && read != "\r" && read.front() != '#') lines_.push_back(line);
  }
  // " (line 7 of conferences.txt)", or nothing.
  std::string Of(std::uintmax_t record) const {
    if (record >= lines_.size()) return {};
    return " (line " + std::to_string(lines_[record]) + " of " + name_ + ")";
  }

 private:
  static constexpr std::size_t kMostRecords = 65535;
  std::string name_;
  std::vector<int> lines_;
};

// The text file each record file of the demo is made from.
std::string_view RecordSourceName(MenuKind kind) {
  return kind == MenuKind::ConferenceList ? "conferences.txt" : "file_areas.txt";
}

// Where TaloVex keeps its own copy of a screen file: beside the programs, as
// the Windows zip has them, or in share/talovex/ of the prefix they were
// installed to (/usr/share/talovex/ for the Debian package's). With neither
// there, where the programs' own folder says the copy belongs.
fs::path OwnCopyOf(std::string_view name) {
  const fs::path programs = os::ThisProgram().parent_path();
  if (programs.empty()) return fs::path("/usr/share/talovex") / name;
  const fs::path beside = programs / name;
  const fs::path shared = programs.parent_path() / "share" / "talovex" / name;
  std::error_code error;
  if (fs::is_regular_file(beside, error)) return beside;
  if (fs::is_regular_file(shared, error)) return shared;
  return programs.filename() == "bin" ? shared : beside;
}

std::string StyleList(const std::vector<std::pair<int, int>>& styles) {
  std::string text;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    if (i > 0) text += i + 1 == styles.size() ? " and " : ", ";
    text += "style " + std::to_string(styles[i].first) + " has room for " + std::to_string(styles[i].second);
  }
  return text;
}

// The title screen is the first on the blank screen; the style picture
// comes over the menu list, and a template over whatever was shown before.
bool ShownOverAnotherScreen(std::string_view screen_file) { return screen_file != "TALOVEX.ANS"; }

class SourceChecker {
 public:
  SourceChecker(fs::path dir, const FindingSink& report, std::span<const std::string> environment,
                const std::function<void(std::string)>& note)
      : dir_(std::move(dir)), report_(report), environment_(environment), note_(note) {}

  void Run() {
    if (std::error_code error; !fs::is_directory(dir_, error)) {
      Report(Severity::kError, dir_, "", "is not a folder; name the folder that holds TALOVEX.CFG");
      return;
    }
    const bool config_read = CheckConfig();
    CheckScreenFiles();
    if (config_read) {
      CheckDisplayFolder();
      for (MenuKind kind : kAllMenuKinds) CheckKind(kind);
      ReportEmptyLevels();
    }
    CheckScreenArt(config_read);
  }

 private:
  std::string Shown(const fs::path& path) const {
    const fs::path relative = path.lexically_relative(dir_);
    // The folder itself is named as it was given, not as ".".
    if (!relative.empty() && relative != "." && *relative.begin() != "..") return ShownPath(relative);
    return ShownPath(path);
  }

  void Report(Severity severity, const fs::path& file, std::string where, std::string message) {
    report_({severity, Shown(file), std::move(where), std::move(message)});
  }

  // A path of the BBS, in DOS form relative to its home.
  fs::path BbsPath(std::string_view dos_relative) const { return FindExisting(root_ / FromDosPath(dos_relative)); }

  bool CheckConfig() {
    config_path_ = FindExisting(dir_ / "TALOVEX.CFG");
    ConfigFile config;
    if (!config.Open(config_path_)) {
      Report(Severity::kError, config_path_, "",
             "cannot be read (" + OpenFailure(config_path_, errno) +
                 "): talovex stops at start-up without its configuration; write it here as DOS text: the BBS home, "
                 "the BBS's name, then one security level a line");
      return false;
    }
    config.RewindConfig();
    page_texts_.bbs_name = config.BbsName();
    CheckLines(config_path_, 1);
    // The name stands in every menu's title, as a description does in its
    // entry; a lone LF is said once for the file.
    if (page_texts_.bbs_name.find('\n') == std::string::npos)
      CheckControls(config_path_, std::to_string(kBbsNameLine), page_texts_.bbs_name);
    for (int line = kFirstLevelLine; !config.AtEnd(); ++line) {
      std::string text = config.ReadLine();
      const std::int16_t value = ParseLevelNumber(text);
      NoteLevel({std::move(text), value, line});
    }
    if (!last_level_)
      Report(Severity::kError, config_path_, "",
             "has no security level lines (line 3 on): no menu is built; add one level a line, as in 10");
    CheckQuestionnaireEnd();

    const fs::path drive_file = FindExisting(dir_ / kDriveFileName);
    const DriveSettings drives = LoadDriveSettings(drive_file, environment_, dir_);
    for (const DriveProblem& problem : drives.problems)
      Report(Severity::kError, problem.source == drive_file.string() ? drive_file : fs::path(problem.source),
             problem.where, problem.message);
    root_ = FindExisting(BbsPathFrom(config.BbsRoot(), drives.drives, dir_));
    std::string_view dos_home = config.BbsRoot();
    if (dos_home.size() > 1) dos_home.remove_suffix(1);  // the backslash the reading added
    // The home is named as the drive's folder is, so the one reads on from
    // the other.
    if (const std::string drive = DriveOfHome(dos_home, drives.drives); !drive.empty())
      note_(Printable(Shown(config_path_)) + ":1: " + drive + ", so the BBS home " + Printable(dos_home) + " is " +
            Printable(ShownPath(root_.has_filename() ? root_ : root_.parent_path())));
    if (std::error_code error; fs::is_directory(root_, error)) return true;
    Report(Severity::kError, config_path_, "1",
           "the BBS home " + Quoted(config.BbsRoot()) + " is no folder here (" + Shown(root_) +
               "): no menu source can be read (" + HomeMend(dos_home, drives.drives, Shown(drive_file)) + ")");
    return false;
  }

  // What the checks after the configuration need of a level line, kept
  // without keeping the lines themselves.
  void NoteLevel(Level level) {
    CheckLevelLine(level);
    const LevelMark mark{level.value, level.line};
    all_levels_.Add(mark);
    if (level.text.empty() && !first_empty_line_) first_empty_line_ = level.line;
    if (!first_empty_line_) levels_before_empty_.Add(mark);
    if (first_empty_line_ && level.line > *first_empty_line_) lines_after_empty_ = true;
    last_level_only_ = LevelIndex();
    last_level_only_.Add(mark);
    last_level_ = std::move(level);
  }

  void CheckLines(const fs::path& path, int first_line) {
    DosTextFile file;
    if (!file.Open(path)) return;
    bool lone_line_feed = false;
    for (int line = 1; !file.AtEnd(); ++line) {
      const SourceLine read = ReadSourceLine(file);
      if (line >= first_line && read.length > kLineLimit)
        Report(Severity::kError, path, std::to_string(line), LongLineMessage(read.length));
      if (!lone_line_feed) lone_line_feed = CheckLineFeeds(path, line, read.text);
    }
  }

  // DOS ends a line at CR: a file written with LF alone (as Linux editors
  // write it) reads as one long line. Said once a file; true when said.
  bool CheckLineFeeds(const fs::path& path, int line, std::string_view text) {
    if (text.find('\n') == std::string_view::npos) return false;
    const std::string name = path.filename().string();
    Report(Severity::kError, path, std::to_string(line),
           "a line ends in LF alone, so DOS reads it and the lines after it as one: DOS text needs CR LF; "
           "convert the file with unix2dos " +
               name);
    return true;
  }

  static std::string LongLineMessage(std::size_t length) {
    return "the line is " + std::to_string(length) +
           " characters long: only its first 255 are read, and the rest is lost; shorten it to 255";
  }

  void CheckLevelLine(const Level& level) {
    const std::string where = std::to_string(level.line);
    if (level.text.empty()) return;
    if (LevelTextProblem(level.text)) Report(Severity::kError, config_path_, where, LevelLineMessage(level));
    std::vector<std::string> bad_names;
    std::optional<std::string> reason;
    const std::optional<std::string> stops = StopsTalovex(level.text);
    for (MenuKind kind : kAllMenuKinds) {
      const KindProfile& profile = ProfileOf(kind);
      const std::string name = DisplayNameFor(profile, level);
      if (profile.NameRule == DisplayNameRule::Single || name == DosBaseName(profile.AllName)) continue;
      // Every name of a level line holds the line: where talovex stops, it
      // stops for each of them.
      std::optional<std::string> problem = stops ? stops : DosNameProblem(name.substr(0, name.size() - 4));
      if (problem) {
        if (!reason) reason = std::move(problem);
        bad_names.push_back(name);
      }
    }
    if (bad_names.empty()) return;
    std::string names;
    for (const std::string& name : bad_names) names += (names.empty() ? "" : ", ") + name;
    Report(Severity::kError, config_path_, where,
           "the level line " + Quoted(level.text) + " gives no valid DOS file name (" + *reason + "): " + names +
               "; write the level as a plain number, as in 10");
  }

  static std::string LevelLineMessage(const Level& level) {
    std::string message = "the level line " + Quoted(level.text) +
                          " is not a plain number: the menus are built for level " + std::to_string(level.value);
    if (!level.text.empty() && level.text.back() == ' ') message += " (it ends in a space)";
    return message + "; " + std::string(kWriteLevel);
  }

  // An empty level line ends the questionnaire's run: the levels after it
  // get no questionnaire menu.
  void CheckQuestionnaireEnd() {
    if (!first_empty_line_ || !lines_after_empty_) return;
    Report(Severity::kError, config_path_, std::to_string(*first_empty_line_),
           "the empty level line ends the " + KindTitle(MenuKind::Questionnaire) +
               " run: the levels on the lines after it get no questionnaire menu; put the empty line last");
  }

  void CheckScreenFiles() {
    for (std::string_view name : kProgramScreenFiles) {
      const fs::path path = FindExisting(dir_ / name);
      // A loop of links or a folder that may not be looked into is told as
      // such, never thrown.
      std::error_code error;
      const fs::file_status status = fs::status(path, error);
      if (fs::is_regular_file(status)) continue;
      std::string effect;
      if (name == "TALOVEX.ANS") {
        effect = "talovex stops with an I/O error at its title screen";
      } else if (name == "MENUS.ANS") {
        effect = "talovex stops with an I/O error when it shows the style chooser";
      } else {
        effect = "building a menu in style " + std::string(1, name[4]) + " stops talovex with an I/O error";
      }
      std::string problem = "missing";
      if (status.type() != fs::file_type::not_found)
        problem = "cannot be read (" + (error ? error.message() : OpenFailure(path, kNotRegularFile)) + ")";
      Report(Severity::kError, path, "",
             problem + ": " + effect + "; copy it from TaloVex's own (" + Printable(ShownPath(OwnCopyOf(name))) + ")");
    }
  }

  // What another viewer would show differently in every screen file, and on
  // the templates where the pages' text meets the art.
  void CheckScreenArt(bool config_read) {
    const auto report = [this](Finding finding) { report_(std::move(finding)); };
    for (std::string_view name : kProgramScreenFiles) {
      const fs::path path = FindExisting(dir_ / name);
      if (std::error_code error; !fs::is_regular_file(path, error)) continue;
      ArtScan scan;
      ScreenFileTail tail;
      if (!ScanScreenFile(path, scan) || !ReadScreenFileTail(path, tail)) {
        Report(Severity::kError, path, "", "cannot be read (" + OpenFailure(path, errno) + ")");
        continue;
      }
      const std::string shown = Shown(path);
      if (ShownOverAnotherScreen(name))
        if (const std::optional<std::size_t> line = FirstUnplacedLine(path)) ReportUnplacedStart(*line, shown, report);
      ReportArtProblems(scan, tail, shown, report);
      const std::optional<LayoutStyle> style = TemplateStyle(name);
      if (style && config_read) ReportTemplateAreas(scan, *style, page_texts_, shown, report);
    }
  }

  void CheckDisplayFolder() {
    const fs::path display = BbsPath("DISPLAY");
    if (std::error_code error; !fs::is_directory(display, error)) {
      Report(Severity::kError, display, "",
             "missing: talovex stops with an I/O error when it writes the first display file; create the folder");
      return;
    }
    // Each display file is made in the folder and renamed there, by the
    // user who runs talovex: as a nightly job, the one who runs this check.
    if (os::MayWriteInto(display)) return;
    const int error = errno;
    Report(Severity::kError, display, "",
           "cannot be written (" + std::string(std::strerror(error)) + ", error " + std::to_string(error) +
               "): talovex /r run by " + RunningUser() + " stops at the first display file, and no menu is built; " +
               WritableMend(display, error));
  }

  // "nobody (uid 65534)", or "uid 1234" for a user with no name.
  static std::string RunningUser() {
    const unsigned long uid = os::EffectiveUserId();
    const std::string name = UserName(uid);
    const std::string number = std::to_string(uid);
    return name == number ? "uid " + number : name + " (uid " + number + ")";
  }

  // The user's name, or the number chown takes as well.
  static std::string UserName(unsigned long uid) {
    if (const std::optional<std::string> name = os::UserNameOf(uid)) return Printable(*name);
    return std::to_string(uid);
  }

  std::string WritableMend(const fs::path& display, int error) const {
    if (error == EROFS) return "mount its file system for writing, or give the BBS a DISPLAY folder on another";
    const std::optional<unsigned long> owner_id = os::OwnerOf(display);
    const std::string owner = owner_id ? UserName(*owner_id) : "its owner";
    return "run the check and talovex /r as the folder's owner, " + owner + ", or " +
           GiveFolderMend("it", UserName(os::EffectiveUserId()), Shown(display));
  }

  // The levels whose display files stay: a single file keeps the last
  // level's menu, and the questionnaire stops at an empty level line.
  const LevelIndex& LevelsKept(const KindProfile& profile) const {
    if (profile.NameRule == DisplayNameRule::PerLevel) return all_levels_;
    if (profile.NameRule == DisplayNameRule::PerLevelBelow1000) return levels_before_empty_;
    return last_level_only_;
  }

  bool IsKept(const KindProfile& profile, int line) const {
    if (profile.NameRule == DisplayNameRule::PerLevel) return true;
    if (profile.NameRule == DisplayNameRule::PerLevelBelow1000) return !first_empty_line_ || line < *first_empty_line_;
    return last_level_ && line == last_level_->line;
  }

  void CheckKind(MenuKind kind) {
    const KindProfile& profile = ProfileOf(kind);
    const fs::path path = BbsPath(profile.SourcePath);
    KindEntries entries;
    entries.fitting = FittingLength(kind, profile);
    const bool read = profile.Records == nullptr ? ReadTextSource(kind, profile, path, entries)
                                                 : ReadRecordSource(kind, profile, path, entries);
    if (!read) return;
    kind_entries_[static_cast<std::size_t>(kind)] = entries.lowest_level;
    page_texts_.entries[static_cast<std::size_t>(kind)] = entries.facts;
    kinds_read_[static_cast<std::size_t>(kind)] = true;
  }

  static std::string profile_mend(MenuKind kind) {
    return ProfileOf(kind).Records == nullptr
               ? "make it a DOS text file whose first line is a header and each further line one entry"
               : "copy the BBS's own record file here";
  }

  void ReportUnreadable(MenuKind kind, const fs::path& path) {
    const int error = errno;
    const std::string effect = "the " + KindTitle(kind) +
                               " is not built (talovex shows its error screen and goes on); " + (profile_mend(kind));
    Report(Severity::kError, path, "",
           (error == ENOENT ? std::string("missing") : "cannot be read (" + OpenFailure(path, error) + ")") + ": " +
               effect);
  }

  bool ReadTextSource(MenuKind kind, const KindProfile& profile, const fs::path& path, KindEntries& entries) {
    DosTextFile file;
    if (!file.Open(path)) {
      ReportUnreadable(kind, path);
      return false;
    }
    // The first line is the source's header, never an entry.
    bool lone_line_feed = !file.AtEnd() && CheckLineFeeds(path, 1, file.ReadLine());
    for (int number = 2; !file.AtEnd(); ++number) {
      const SourceLine line = ReadSourceLine(file);
      const std::string where = std::to_string(number);
      if (!lone_line_feed) lone_line_feed = CheckLineFeeds(path, number, line.text);
      if (line.length > kLineLimit) Report(Severity::kError, path, where, LongLineMessage(line.length));
      const MenuItem item = SplitMenuLine(line.text, profile.Layout);
      CheckLine(profile, path, where, line.text, item);
      // A lone LF is said once for the file, not again as a control byte.
      if (line.text.find('\n') == std::string::npos) CheckControls(path, where, item.Key + item.Description);
      CheckWidth(kind, profile, path, where, item.Description.size());
      NoteEntry(profile, path, where, item, entries);
    }
    return true;
  }

  void CheckLine(const KindProfile& profile, const fs::path& path, const std::string& where, std::string_view line,
                 const MenuItem& item) {
    if (line.empty()) return;
    if (item.Description.empty()) {
      std::string message = "the line gives no description, so the entry is never shown";
      if (profile.Layout == LineLayout::Keyed) message += "; write it as key,description,level, as in R,Read mail,10";
      if (profile.Layout == LineLayout::Question) message += "; write it as question,level, as in Favourite colour,5";
      if (profile.Layout == LineLayout::Door)
        message +=
            " (a door line loses its first two characters, the door's key and a comma: a door key is one character, "
            "1 to 9 or A to Z, as in 1,Chess,CHESS.BAT,20)";
      Report(Severity::kError, path, where, message);
      return;
    }
    const MenuLineFields fields = SplitMenuLineFields(line, profile.Layout);
    if (fields.key.size() > 1)
      Report(Severity::kError, path, where,
             "the key " + Quoted(fields.key) + " is longer than one character: only " + Quoted(item.Key) +
                 " is shown and used; a key is one character, 1 to 9 or A to Z");
    if (profile.Layout == LineLayout::Whole) return;
    if (!fields.level) {
      Report(Severity::kError, path, where,
             "the line has no level field, so " + std::string(kEveryone) + "; " + std::string(kWriteLevel));
    } else if (std::optional<std::string> problem = LevelTextProblem(*fields.level)) {
      Report(Severity::kError, path, where, *problem + "; " + std::string(kWriteLevel));
    }
  }

  // A control byte is drawn as a glyph on the painted page and so lands in
  // the display file, where the caller's terminal acts on it.
  void CheckControls(const fs::path& path, const std::string& where, std::string_view text) {
    for (const char ch : text) {
      const std::string_view name = TerminalControlName(ch);
      if (name.empty()) continue;
      Report(Severity::kError, path, where,
             "the text holds " + std::string(name) +
                 ": it goes into the display file, and a caller's terminal acts on it instead of drawing it; "
                 "take it out");
      return;
    }
  }

  static std::size_t FittingLength(MenuKind kind, const KindProfile& profile) {
    int room = kColumns;
    for (int style = 1; style <= 4; ++style) {
      const StyleLayout layout = LookupStyleLayout(kind, static_cast<LayoutStyle>(style));
      room = std::min({room, DescriptionRoom(layout, profile, false), DescriptionRoom(layout, profile, true)});
    }
    return static_cast<std::size_t>(std::max(room, 0));
  }

  // A description is written whole, over whatever stands to its right.
  void CheckWidth(MenuKind kind, const KindProfile& profile, const fs::path& path, const std::string& where,
                  std::size_t length) {
    if (length == 0) return;
    std::vector<std::pair<int, int>> into_right;
    std::vector<std::pair<int, int>> past_edge;
    for (const LayoutStyle style : kAllLayoutStyles) {
      const StyleLayout layout = LookupStyleLayout(kind, style);
      const int left_room = DescriptionRoom(layout, profile, false);
      const int right_room = DescriptionRoom(layout, profile, true);
      if (static_cast<int>(length) > left_room) into_right.emplace_back(style, left_room);
      if (static_cast<int>(length) > right_room) past_edge.emplace_back(style, right_room);
    }
    const std::string size = "the description has " + std::to_string(length) + " characters: ";
    const auto shorten = [](const std::vector<std::pair<int, int>>& styles) {
      const int room = std::ranges::min(styles, {}, &std::pair<int, int>::second).second;
      return "; shorten it to " + std::to_string(room) + " characters to fit every style";
    };
    if (!into_right.empty())
      Report(Severity::kWarning, path, where,
             size + "in the left column it runs into the right column (" + StyleList(into_right) + ")" +
                 shorten(into_right));
    if (!past_edge.empty())
      Report(Severity::kWarning, path, where,
             size + "in the right column it runs past column 80 (" + StyleList(past_edge) + ")" + shorten(past_edge));
  }

  bool ReadRecordSource(MenuKind kind, const KindProfile& profile, const fs::path& path, KindEntries& entries) {
    RecordFile file;
    if (!file.Open(path, profile.Records->size)) {
      ReportUnreadable(kind, path);
      return false;
    }
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
      Report(Severity::kError, path, "", "cannot be read (" + error.message() + ")");
      return false;
    }
    if (const std::uintmax_t rest = size % profile.Records->size; rest != 0)
      Report(Severity::kError, path, "",
             "is " + std::to_string(size) + " bytes long, not a whole number of " +
                 std::to_string(profile.Records->size) + "-byte records: talovex stops with an I/O error at its last " +
                 std::to_string(rest) + " bytes; copy the BBS's own file here again, whole");
    const RecordSourceLines demo_lines(path.parent_path() / RecordSourceName(kind));
    std::vector<std::uint8_t> record(profile.Records->size);
    for (std::uintmax_t i = 0; i < size / profile.Records->size; ++i) {
      file.Read(record);
      const MenuItem item = DecodeRecord(*profile.Records, record);
      const std::string where = "record " + std::to_string(i + 1) + demo_lines.Of(i);
      CheckControls(path, where, item.Description);
      CheckWidth(kind, profile, path, where, item.Description.size());
      NoteEntry(profile, path, where, item, entries);
    }
    return true;
  }

  // One entry into what the checks across entries keep.
  void NoteEntry(const KindProfile& profile, const fs::path& path, const std::string& where, const MenuItem& item,
                 KindEntries& entries) {
    if (item.Description.empty()) return;
    ++entries.facts.shown;
    entries.facts.longest = std::max(entries.facts.longest, std::min(item.Description.size(), entries.fitting));
    if (!entries.lowest_level || item.RequiredLevel < *entries.lowest_level) entries.lowest_level = item.RequiredLevel;
    if (profile.Marker == MarkerKind::Key && !item.Key.empty()) CheckDuplicateKey(profile, path, where, item, entries);
  }

  // Two entries with one key are a conflict only for callers who see both:
  // callers of a kept level at least as high as both entries' levels.
  // Whether an earlier entry conflicts with a later one depends only on its
  // own level, so the first entry of each key that a kept level sees is the
  // one to name.
  void CheckDuplicateKey(const KindProfile& profile, const fs::path& path, const std::string& where,
                         const MenuItem& item, KindEntries& entries) {
    const LevelIndex& kept = LevelsKept(profile);
    const std::optional<std::int16_t> highest = kept.Highest();
    if (!highest || item.RequiredLevel > *highest) return;
    std::optional<KeyUse>& first = entries.first_use[static_cast<unsigned char>(AsciiUpper(item.Key[0]))];
    if (!first) {
      first = KeyUse{where, item.RequiredLevel};
      return;
    }
    const std::optional<LevelMark> seer = kept.FirstAtLeast(std::max(first->level, item.RequiredLevel));
    Report(Severity::kError, path, where,
           "the key " + Quoted(item.Key) + " is already used on line " + first->where + ": callers of level " +
               std::to_string(seer->value) +
               " see both entries, and the key calls only one; give one of them another key");
  }

  // One finding per level line, naming every menu that stays empty for it.
  // The configuration is read a second time, so no line of it is kept.
  void ReportEmptyLevels() {
    ConfigFile config;
    if (!config.Open(config_path_)) return;
    config.RewindConfig();
    for (int line = kFirstLevelLine; !config.AtEnd(); ++line) {
      const std::string text = config.ReadLine();
      const Level level{text, ParseLevelNumber(text), line};
      std::vector<std::string> menus;
      std::vector<MenuKind> once;
      for (MenuKind kind : kAllMenuKinds) {
        const std::size_t k = static_cast<std::size_t>(kind);
        const KindProfile& profile = ProfileOf(kind);
        if (!kinds_read_[k] || !IsKept(profile, line)) continue;
        if (kind_entries_[k] && *kind_entries_[k] <= level.value) continue;
        menus.push_back("the " + KindTitle(kind) + " (" + DisplayNameFor(profile, level) + ")");
        if (profile.NameRule == DisplayNameRule::Single) once.push_back(kind);
      }
      if (!menus.empty()) ReportEmptyLevel(level, menus, OnceWrittenMend(level, once));
    }
  }

  // A menu written once keeps the last level line's menu. When that line is
  // the empty one (level 0), moving it would end the questionnaire's run
  // there, so that is offered only when there is no questionnaire to end.
  std::string OnceWrittenMend(const Level& level, const std::vector<MenuKind>& once) const {
    if (once.empty()) return {};
    std::string kinds;
    for (std::size_t i = 0; i < once.size(); ++i)
      kinds += (i == 0 ? "" : i + 1 == once.size() ? " and the " : ", the ") + KindTitle(once[i]);
    const bool one = once.size() == 1;
    const std::string their = one ? "its" : "their";
    std::string mend = "; the " + kinds + (one ? " is written once and keeps" : " are written once and keep") +
                       " the menu of the last level line";
    if (!level.text.empty())
      return mend + ": give " + their + " entries level " + std::to_string(level.value) +
             " or lower, or put a higher level line last";
    mend += ", which is the empty one (level 0): give " + their +
            " entries level 0 (the main menu's entry keeps callers out)";
    if (!kinds_read_[static_cast<std::size_t>(MenuKind::Questionnaire)]) mend += ", or put the empty line earlier";
    return mend;
  }

  void ReportEmptyLevel(const Level& level, const std::vector<std::string>& menus, const std::string& mend) {
    std::string list;
    for (std::size_t i = 0; i < menus.size(); ++i)
      list += (i == 0 ? "" : i + 1 == menus.size() ? " and " : ", ") + menus[i];
    Report(
        Severity::kWarning, config_path_, std::to_string(level.line),
        "level " + std::to_string(level.value) + " sees no entry of " + list +
            (menus.size() == 1 ? ": its display file shows an empty menu" : ": their display files show empty menus") +
            mend);
  }

  fs::path dir_;
  const FindingSink& report_;
  std::span<const std::string> environment_;
  const std::function<void(std::string)>& note_;
  fs::path config_path_;
  fs::path root_;
  LevelIndex all_levels_;
  LevelIndex levels_before_empty_;
  LevelIndex last_level_only_;
  std::optional<Level> last_level_;
  std::optional<int> first_empty_line_;
  bool lines_after_empty_ = false;
  // By kind: whether its source was read, and the lowest level of its shown
  // entries.
  std::array<bool, kAllMenuKinds.size()> kinds_read_{};
  std::array<std::optional<std::int16_t>, kAllMenuKinds.size()> kind_entries_{};
  PageTexts page_texts_;
};

// The findings written as they are found, in pieces of bounded size; with
// --quiet only those that fail the check.
class FindingPrinter {
 public:
  FindingPrinter(int fd, CheckOptions options) : fd_(fd), options_(options) {}
  void Print(const Finding& finding) {
    ++(finding.severity == Severity::kError ? counts_.errors : counts_.warnings);
    if (options_.quiet && !Fails(finding.severity)) return;
    out_ += FormatFinding(finding);
    out_ += '\n';
    if (out_.size() >= kFlushSize) Flush();
  }
  // A line that is no finding.
  void Note(std::string_view line) {
    if (options_.quiet) return;
    out_ += line;
    out_ += '\n';
  }
  void Flush() {
    WriteAll(fd_, out_, "standard output");
    out_.clear();
  }
  const CheckCounts& counts() const { return counts_; }

 private:
  bool Fails(Severity severity) const { return severity == Severity::kError || options_.strict; }

  static constexpr std::size_t kFlushSize = 64 * 1024;
  int fd_;
  CheckOptions options_;
  std::string out_;
  CheckCounts counts_;
};

std::string Counted(std::size_t count, std::string_view one) {
  return std::to_string(count) + " " + std::string(one) + (count == 1 ? "" : "s");
}

}  // namespace

std::vector<Finding> FindSourceProblems(const std::filesystem::path& dir, std::span<const std::string> environment) {
  std::vector<Finding> findings;
  const FindingSink collect = [&findings](Finding finding) { findings.push_back(std::move(finding)); };
  const std::function<void(std::string)> no_notes = [](std::string) {};
  SourceChecker(dir, collect, environment, no_notes).Run();
  return findings;
}

std::string CountLine(const CheckCounts& counts, const std::filesystem::path& dir, CheckOptions options) {
  // A mail from cron says which board, not ".".
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(dir, error).lexically_normal();
  if (error) folder = dir;
  if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
  const std::string where = Printable(ShownPath(folder));
  if (counts.errors == 0 && counts.warnings == 0) return "talovex-preview: no problems found in " + where + "\n";
  std::string line = "talovex-preview: " + Counted(counts.errors, "error") + " and " +
                     Counted(counts.warnings, "warning") + " found in " + where;
  if (options.quiet && !options.strict && counts.warnings > 0) line += "; --quiet leaves the warnings out";
  return line + "\n";
}

CheckCounts CheckSources(const std::filesystem::path& dir, int fd, std::span<const std::string> environment,
                         CheckOptions options) {
  FindingPrinter printer(fd, options);
  const FindingSink print = [&printer](Finding finding) { printer.Print(finding); };
  const std::function<void(std::string)> note = [&printer](std::string line) { printer.Note(line); };
  SourceChecker(dir, print, environment, note).Run();
  printer.Flush();
  // The findings are the output; the count is what a nightly job's mail
  // carries when the output goes to a file, and with --quiet only when the
  // check fails, so a night that passes mails nothing.
  const CheckCounts& counts = printer.counts();
  if (!options.quiet || !counts.Passes(options.strict))
    WriteAll(os::kStandardError, CountLine(counts, dir, options), "standard error");
  return counts;
}

}  // namespace talovex
