#include "menus/composer.hpp"

#include <cerrno>
#include <string>
#include <string_view>

#include "base/printable.hpp"
#include "base/stop.hpp"
#include "console/screen_helpers.hpp"
#include "dos/display_file.hpp"
#include "dos/dos_path.hpp"
#include "dos/read_only_file.hpp"
#include "menus/all_done.hpp"
#include "menus/capture.hpp"
#include "menus/item_source.hpp"
#include "menus/kind_profile.hpp"
#include "menus/menu_line.hpp"
#include "menus/style_layout.hpp"
#include "run/drives.hpp"

namespace talovex {
namespace {

constexpr std::string_view kMoreOn = "@MOREON@\r\n";
constexpr std::string_view kMore = "@MORE@\r\n";

class MenuComposer {
 public:
  MenuComposer(Program& program, MenuKind kind, LayoutStyle style, MenuFiles files)
      : program_(program),
        console_(program.console),
        profile_(ProfileOf(kind)),
        layout_(LookupStyleLayout(kind, style)),
        template_(program.OwnFile(TemplateName(style))),
        display_(program.display),
        files_(files) {}
  // A stop in the middle of a file leaves nothing of it behind.
  ~MenuComposer() { display_.Discard(); }
  MenuComposer(const MenuComposer&) = delete;
  MenuComposer& operator=(const MenuComposer&) = delete;

  void ComposeMenu() {
    ResetSlot();
    program_.config.RewindConfig();
    if (program_.config.home_holds_nul()) StopForHomeLine();
    const std::filesystem::path source = names_.FindExisting(BbsPath(profile_.SourcePath));
    if (!source_.OpenItemSource(profile_, source)) {
      TellWhyNotBuilt(source);
      MissingSourceScreen();
      return;
    }
    while (!program_.config.AtEnd()) {
      if (!LevelPass()) return;
    }
    SyncMenuFiles();
    ShowAllDone(console_, program_.started_with_parameters());
    program_.config.RewindConfig();
    source_.CloseItemSource();
  }

 private:
  // One configuration line; false when it ends the whole run.
  bool LevelPass() {
    source_.SkipSourceHeader();
    if (source_.header_holds_lf()) TellLfAlone();
    level_text_ = program_.config.ReadLine();
    security_level_ = ParseLevelNumber(level_text_);
    PaintPageHeading(profile_.FirstTitle, profile_.FirstStatus);
    StartPage();
    item_number_ = 1;
    if (!OpenDisplayFile()) return false;
    while (!source_.AtSourceEnd()) {
      PlaceItem(source_.ReadItem());
      ++page_line_count_;
    }
    FinishLevel();
    return true;
  }

  std::filesystem::path BbsPath(std::string_view relative) const { return program_.BbsPath(relative); }

  void PaintPageHeading(std::string_view title, std::string_view status) {
    template_.Show(console_);
    console_.SetColors(layout_.TitleFg, layout_.TitleBg);
    console_.MoveCursor(layout_.TitleColumn, layout_.TitleRow);
    console_.Write(title);
    console_.SetColors(layout_.NameFg, layout_.TitleBg);
    console_.Write(program_.config.BbsName());
    WriteCentered(console_, {kWhite, kBlack}, kStatusRow, status);
    console_.Write(std::to_string(security_level_));
  }

  void StartPage() {
    page_line_count_ = 1;
    left_next_ = true;
  }

  void ResetSlot() {
    slot_column_ = layout_.LeftColumn;
    slot_row_ = layout_.FirstRow;
  }

  // The display file's name for this level, or empty when the level ends the run.
  std::string DisplayName() const {
    std::optional<talovex::DisplayName> name = DisplayNameOf(profile_, level_text_, security_level_);
    if (!name) return {};
    if (name->holds_level_text && ByteRefusedInName(level_text_)) StopForLevelLine();
    return std::move(name->path);
  }

  // A level line that cannot stand in a file name stops the run, as DOS
  // refuses the name. One holding an LF was written by a Linux editor or
  // shell (echo 20 >> TALOVEX.CFG), and is told so with its mend.
  [[noreturn]] void StopForLevelLine() const {
    const std::string config = Printable(program_.config.path().string());
    const std::string why = level_text_.find('\n') == std::string::npos
                                ? "not a file name"
                                : "its line ends in LF alone; DOS text needs CR LF (unix2dos " + config + ")";
    StopWithMessage(EINVAL, "cannot create display file for the configuration line \"" + Printable(level_text_) +
                                "\": " + why + " (error " + std::to_string(EINVAL) + ")");
  }

  // A NUL in the BBS home would cut every path at it, so the run would read
  // and write somewhere the line never named: refused as a level line is.
  [[noreturn]] void StopForHomeLine() const {
    const ConfigFile& config = program_.config;
    std::string_view home = config.BbsRoot();
    if (home.size() > 1) home.remove_suffix(1);  // the backslash the reading added
    StopWithMessage(EINVAL, "cannot use the BBS home \"" + Printable(home) + "\" (line 1 of " +
                                Printable(config.path().filename().string()) +
                                "): a NUL byte cuts every path at it; correct line 1 of " +
                                Printable(config.path().string()) + " (error " + std::to_string(EINVAL) + ")");
  }

  bool OpenDisplayFile() {
    const std::string name = DisplayName();
    if (name.empty()) {
      // The questionnaire ends at its first empty level line, with the heading
      // painted for it left on the screen.
      SyncMenuFiles();
      source_.CloseItemSource();
      program_.config.RewindConfig();
      return false;
    }
    const std::filesystem::path path = BbsPath(name);
    program_.HoldDisplayFolder(StopUnlessFolderIsThere(path));
    CreateOrSayWhoMay(path);
    display_.Write(kMoreOn);
    return true;
  }

  void PlaceItem(const MenuItem& item) {
    if (item.RequiredLevel > security_level_) {
      console_.Write("\a");
      return;
    }
    bool normal_course = true;
    if (page_line_count_ > layout_.PageCapacity()) {
      BreakPage();
      normal_course = false;
    }
    if (item.Description.empty()) return;
    DrawMenuItem(item, normal_course);
    AdvanceSlot();
  }

  void BreakPage() {
    CaptureScreen(console_, display_);
    display_.Write(kMore);
    PaintPageHeading(profile_.LaterTitle, profile_.LaterStatus);
    StartPage();
    ResetSlot();
  }

  void DrawMenuItem(const MenuItem& item, bool normal_course) {
    const auto column = static_cast<std::uint8_t>(slot_column_);
    const auto row = static_cast<std::uint8_t>(slot_row_);
    console_.MoveCursor(column, row);
    console_.SetColors(layout_.TextFg, layout_.TextBg);
    console_.Write("[");
    console_.SetColors(layout_.KeyFg, layout_.KeyBg);
    if (profile_.Marker == MarkerKind::Key) {
      console_.Write(item.Key);
    } else {
      console_.Write(std::to_string(item_number_++));
    }
    console_.SetColors(layout_.TextFg, layout_.TextBg);
    console_.Write("]");
    console_.MoveCursor(static_cast<std::uint8_t>(column + profile_.DescriptionOffset), row);
    SetDescriptionColours(item, normal_course);
    console_.Write(item.Description);
  }

  // The first entry of a page that a break opened is not looked at for its
  // mark: so the file area lists have always been drawn.
  void SetDescriptionColours(const MenuItem& item, bool normal_course) {
    if (item.Description.find("Sysop") != std::string::npos) {
      console_.SetColors(layout_.HighlightFg, layout_.HighlightBg);
    } else if (profile_.MarkedAreas && normal_course && item.AreaMark > 0) {
      console_.SetColors(layout_.AltTextFg, layout_.AltTextBg);
    } else {
      console_.SetColors(layout_.TextFg, layout_.TextBg);
    }
  }

  void AdvanceSlot() {
    if (left_next_) {
      left_next_ = false;
      slot_column_ = layout_.RightColumn;
    } else {
      slot_column_ = layout_.LeftColumn;
      ++slot_row_;
      left_next_ = true;
    }
  }

  void FinishLevel() {
    CaptureScreen(console_, display_);
    // Synced and put in place while the next level's menu is painted.
    display_.CommitLater();
    source_.RewindSource();
    ResetSlot();
  }

  // The menu's files are made to last through a power loss: now, or by the
  // commit threads while the next menu is made.
  void SyncMenuFiles() {
    if (files_ == MenuFiles::kOnTheirWay) {
      display_.SyncCommitsLater();
    } else {
      display_.SyncCommits();
    }
  }

  // A FIFO, a device or a file too large in the source's place is taken as a
  // missing source, and said so wherever the run is seen: the screen alone
  // would call it missing. Any other failed open is told where no screen is
  // seen, by its first cause: a configuration that DOS reads as one line, a
  // BBS home or a folder that is not there, or the file itself.
  void TellWhyNotBuilt(const std::filesystem::path& source) {
    const int error = source_.open_error();
    if (error == kNotRegularFile || error == kTooLarge) {
      program_.Notice(IoErrorLine("open", source.string(), OpenFailure(source, error)) + "; the " +
                      std::string(ListNameOf(profile_.Kind)) + " is not built, as for a missing file (" +
                      MendForRefused(error) + ")");
      return;
    }
    if (!program_.tell_failures) return;
    const ConfigFile& config = program_.config;
    const std::string config_name = config.path().filename().string();
    if (config.holds_nothing()) {
      program_.Tell(Printable(config.path().string()) +
                    " is empty; nothing is built (write the BBS home, its name and a security level in it, one a "
                    "line, each ended by CR LF: see talovex(5))");
      return;
    }
    if (config.first_line_holds_lf()) {
      program_.Tell(LfAloneLine(config.path()) + "; nothing is built");
      return;
    }
    const std::filesystem::path home = names_.FindExisting(BbsPath(""));
    if (!IsFolder(home)) {
      std::string_view dos_home = config.BbsRoot();
      if (dos_home.size() > 1) dos_home.remove_suffix(1);  // the backslash the reading added
      program_.Tell(
          MissingHomeLine(dos_home, home, program_.drives, program_.drive_file, "nothing is built", config_name));
      return;
    }
    const std::filesystem::path folder = source.parent_path();
    if (!IsFolder(folder)) {
      program_.Tell(WorkFolderLine(folder));
      return;
    }
    program_.Tell(IoErrorLine("open", source.string(), OpenFailure(source, error)) + "; the " +
                  std::string(ListNameOf(profile_.Kind)) + " is not built (" + MendFor(error, folder) + ")");
  }

  // NWORK or MWORK is not there, or is a file in a folder's place.
  static std::string WorkFolderLine(const std::filesystem::path& folder) {
    const std::string shown = Printable(folder.string());
    const std::string work = Printable(folder.filename().string());
    const std::string effect = "; the menus read from it are not built";
    std::error_code error;
    if (std::filesystem::exists(folder, error))
      return shown + " is a file, not a folder" + effect + " (put the BBS's " + work + " folder in its place)";
    return "the folder " + shown + " is not there" + effect + " (make it, and copy the BBS's " + work +
           " files into it)";
  }

  static std::string MendFor(int error, const std::filesystem::path& folder) {
    switch (error) {
      case ENOENT: return "write it, or copy it into " + Printable(folder.string());
      case EISDIR: return "a folder stands at its name: put the file there instead";
      case EACCES:
      case EPERM: return "let the user talovex runs as read it";
      default: return "put a readable file there";
    }
  }

  // DOS ends a line only at a CR: a source from a Linux editor is one line,
  // its header, and the menu has no entries.
  void TellLfAlone() {
    program_.Tell(LfAloneLine(source_.path()) +
                  (source_.AtSourceEnd() ? "; the menu is built without entries" : "; its lines run together"));
  }

  static std::string LfAloneLine(const std::filesystem::path& file) {
    const std::string name = Printable(file.string());
    return name + ": its lines end in LF alone; DOS text needs CR LF (unix2dos " + name + ")";
  }

  static bool IsFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
  }

  // A create refused in a folder the user may not write names who may and
  // what to do; the folder's rights are looked at only then, not for every
  // file.
  void CreateOrSayWhoMay(const std::filesystem::path& path) {
    try {
      display_.Create(path, &names_);
    } catch (const ProgramStop& stop) {
      if (stop.exit_code() != EACCES) throw;
      const std::filesystem::path folder = names_.FindExisting(path.parent_path());
      const std::optional<std::string> refusal = FolderWriteRefusal(folder);
      if (!refusal) throw;
      IoErrorStop("create", (folder / path.filename()).string(), EACCES, "Permission denied: " + *refusal);
    }
  }

  // A display file's folder that is not there stops the run as the create
  // would, and says what to make. Anything else at its name is left to the
  // create to refuse. The folder as found.
  std::filesystem::path StopUnlessFolderIsThere(const std::filesystem::path& display_path) {
    std::filesystem::path folder = names_.FindExisting(display_path.parent_path());
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(folder, error))) return folder;
    // Named under the folder as it is spelt, so the two paths read alike.
    IoErrorStop(
        "create", (folder / display_path.filename()).string(), ENOENT,
        "the folder " + Printable(folder.string()) + " is not there (make it: the BBS shows its menus from it)");
  }

  void MissingSourceScreen() {
    console_.SetColors(kWhite, kBlack);
    console_.ClearScreen();
    if (profile_.BellsFirst > 0) console_.Write(std::string(static_cast<std::size_t>(profile_.BellsFirst), '\a'));
    console_.WriteLine(profile_.MissingFileLine);
    console_.WriteLine("         create the file, or copy the file into the correct directory.");
    console_.WriteLine();
    console_.WriteLine("                >>>>>>>>>>> Aborting Creation of Menu <<<<<<<<<<<");
    console_.WriteLine();
    console_.WriteLine("Press [ENTER] to continue");
    console_.WaitForEnter();
  }

  Program& program_;
  Console& console_;
  const KindProfile& profile_;
  const StyleLayout layout_;
  // Read at the first page and shown again from memory on every page after.
  ScreenFile template_;
  // The BBS's folders and display files as found at this run's first look,
  // and the display files it made.
  DosNames names_;
  ItemSource source_;
  DisplayFile& display_;
  const MenuFiles files_;

  std::string level_text_;
  std::int16_t security_level_ = 0;
  // Not 16 bits: a long run of entries skipped for their level must never
  // wrap the count and leave a page unbroken, and a list of more than 32,767
  // areas must not be numbered on into negative numbers.
  int page_line_count_ = 1;
  int item_number_ = 1;
  bool left_next_ = true;
  int slot_column_ = 0;
  int slot_row_ = 0;
};

}  // namespace

void ComposeMenu(Program& program, MenuKind kind, LayoutStyle style, MenuFiles files) {
  MenuComposer(program, kind, style, files).ComposeMenu();
}

}  // namespace talovex
