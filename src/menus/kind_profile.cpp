/*
 * Keeps one constant row for each menu kind and builds the name of the display file for a level
 * line. ProfileOf turns a kind into its row, and that row steers both the reading of entries, in
 * ItemSource, and the naming, in DisplayNameOf. Where Records is set, ItemSource reads records and
 * leaves Layout unused; otherwise it splits text lines by Layout. DisplayNameOf takes the level
 * line twice, as text for the name and as a number for the 1000 limit alone. It does not check the
 * text, which is left to its callers.
 */
#include "menus/kind_profile.hpp"

#include <array>

namespace talovex {
namespace {

// The texts are the ones the sysops and their callers have always seen,
// spellings and letter case included.
constexpr std::array<KindProfile, kAllMenuKinds.size()> kProfiles = {{
    {.Kind = MenuKind::Main,
     .SourcePath = "NWORK\\MAIN.MNU",
     .Layout = LineLayout::Keyed,
     .Records = nullptr,
     .Marker = MarkerKind::Key,
     .DescriptionOffset = 4,
     .MissingFileLine = "ERROR : The file \"MAIN.MNU\" does not exist in the \"NWORK\" directory, either",
     .BellsFirst = 0,
     .FirstTitle = "MAIN MENU : ",
     .LaterTitle = "MAIN MENU : ",
     .FirstStatus = "Generating MAIN MENU for Security Level : ",
     .LaterStatus = "Generating MAIN MENU for Security Level : ",
     .NameRule = DisplayNameRule::PerLevel,
     .NamePrefix = "DISPLAY\\MAIN",
     .AllName = "DISPLAY\\MAINALL.ANS",
     .MarkedAreas = false},
    {.Kind = MenuKind::Doors,
     .SourcePath = "NWORK\\Doors.MNU",
     .Layout = LineLayout::Door,
     .Records = nullptr,
     .Marker = MarkerKind::Number,
     .DescriptionOffset = 6,
     .MissingFileLine = "ERROR : The file \"Door.MNU\" does not exist in the \"NWORK\" directory, either",
     .BellsFirst = 0,
     .FirstTitle = "Door MENU : ",
     .LaterTitle = "Door MENU : ",
     .FirstStatus = "Generating Door MENU for Security Level : ",
     .LaterStatus = "Generating Door MENU for Security Level : ",
     .NameRule = DisplayNameRule::PerLevel,
     .NamePrefix = "DISPLAY\\Door",
     .AllName = "DISPLAY\\DoorALL.ANS",
     .MarkedAreas = false},
    {.Kind = MenuKind::DoorBulletins,
     .SourcePath = "NWORK\\DoorBull.MNU",
     .Layout = LineLayout::Whole,
     .Records = nullptr,
     .Marker = MarkerKind::Number,
     .DescriptionOffset = 6,
     .MissingFileLine = "ERROR : The file \"DoorBull.MNU\" does not exist in the \"NWORK\" directory, either",
     .BellsFirst = 0,
     .FirstTitle = "DOOR BULLETINS MENU : ",
     .LaterTitle = "DOOR BULLETINS MENU : ",
     .FirstStatus = "Generating DoorBull MENU for Security Level : ",
     .LaterStatus = "Generating DoorBull MENU for Security Level : ",
     .NameRule = DisplayNameRule::Single,
     .NamePrefix = "",
     .AllName = "DISPLAY\\DoorBull.ANS",
     .MarkedAreas = false},
    {.Kind = MenuKind::Sysop,
     .SourcePath = "NWORK\\Sysop.MNU",
     .Layout = LineLayout::Keyed,
     .Records = nullptr,
     .Marker = MarkerKind::Key,
     .DescriptionOffset = 4,
     .MissingFileLine = "ERROR : The Sysop \"Sysop.MNU\" does not exist in the \"NWORK\" directory, either",
     .BellsFirst = 0,
     .FirstTitle = "SYSOP MENU : ",
     .LaterTitle = "SYSOP MENU : ",
     .FirstStatus = "Generating Sysop MENU for Security Level : ",
     .LaterStatus = "Generating Sysop Menu for Security Level : ",
     .NameRule = DisplayNameRule::Single,
     .NamePrefix = "",
     .AllName = "DISPLAY\\SYSOPALL.ANS",
     .MarkedAreas = false},
    {.Kind = MenuKind::Files,
     .SourcePath = "NWORK\\Files.MNU",
     .Layout = LineLayout::Keyed,
     .Records = nullptr,
     .Marker = MarkerKind::Key,
     .DescriptionOffset = 4,
     .MissingFileLine = "ERROR : The file \"File.MNU\" does not exist in the \"NWORK\" directory, either",
     .BellsFirst = 0,
     .FirstTitle = "FILE MENU : ",
     .LaterTitle = "FILE MENU : ",
     .FirstStatus = "Generating File MENU for Security Level : ",
     .LaterStatus = "Generating File MENU for Security Level : ",
     .NameRule = DisplayNameRule::PerLevel,
     .NamePrefix = "DISPLAY\\FILE",
     .AllName = "DISPLAY\\FILEALL.ANS",
     .MarkedAreas = false},
    {.Kind = MenuKind::Bulletins,
     .SourcePath = "NWORK\\Bulletin.MNU",
     .Layout = LineLayout::Whole,
     .Records = nullptr,
     .Marker = MarkerKind::Number,
     .DescriptionOffset = 6,
     .MissingFileLine = "ERROR : The file \"Bulletin.MNU\" does not exist in the \"NWORK\" directory, either",
     .BellsFirst = 0,
     .FirstTitle = "BULLETIN MENU : ",
     .LaterTitle = "BULLETIN MENU : ",
     .FirstStatus = "Generating Bulletin MENU for Security Level : ",
     .LaterStatus = "Generating Bulletin MENU for Security Level : ",
     .NameRule = DisplayNameRule::Single,
     .NamePrefix = "",
     .AllName = "DISPLAY\\Bulletin.ANS",
     .MarkedAreas = false},
    {.Kind = MenuKind::Message,
     .SourcePath = "NWORK\\MESSAGE.MNU",
     .Layout = LineLayout::Keyed,
     .Records = nullptr,
     .Marker = MarkerKind::Key,
     .DescriptionOffset = 4,
     .MissingFileLine = "ERROR : The file \"Message.MNU\" does not exist in the \"NWORK\" directory, either",
     .BellsFirst = 0,
     .FirstTitle = "MESSAGE MENU : ",
     .LaterTitle = "Message MENU : ",
     .FirstStatus = "Generating Message MENU for Security Level : ",
     .LaterStatus = "Generating Message MENU for Security Level : ",
     .NameRule = DisplayNameRule::PerLevel,
     .NamePrefix = "DISPLAY\\MESS",
     .AllName = "DISPLAY\\MESSALL.ANS",
     .MarkedAreas = false},
    {.Kind = MenuKind::Questionnaire,
     .SourcePath = "NWORK\\Question.MNU",
     .Layout = LineLayout::Question,
     .Records = nullptr,
     .Marker = MarkerKind::Number,
     .DescriptionOffset = 6,
     .MissingFileLine = "ERROR : The file \"QUESTION.MNU\" does not exist in the \"NWORK\" directory, either",
     .BellsFirst = 3,
     .FirstTitle = "QUESTIONARE MENU : ",
     .LaterTitle = "QUESTIONARE MENU : ",
     .FirstStatus = "Generating Questionare MENU for Security Level : ",
     .LaterStatus = "Generating Questionare MENU for Security Level : ",
     .NameRule = DisplayNameRule::PerLevelBelow1000,
     .NamePrefix = "DISPLAY\\Quest",
     .AllName = "DISPLAY\\QuestAll.ANS",
     .MarkedAreas = false},
    {.Kind = MenuKind::ConferenceList,
     .SourcePath = "MWORK\\MCONF.DAT",
     .Layout = LineLayout::Whole,
     .Records = &kConferenceRecord,
     .Marker = MarkerKind::Number,
     .DescriptionOffset = 6,
     .MissingFileLine = "ERROR : The file \"MCONF.DAT\" does not exist in the \"MWORK\" directory, either",
     .BellsFirst = 0,
     .FirstTitle = "CONFERENCE LIST MENU : ",
     .LaterTitle = "CONFERENCE LIST MENU : ",
     .FirstStatus = "Generating Message Confrence MENU for Security Level : ",
     .LaterStatus = "Generating Conference MENU for Security Level : ",
     .NameRule = DisplayNameRule::PerLevel,
     .NamePrefix = "DISPLAY\\MSG",
     .AllName = "DISPLAY\\MSGALL.ANS",
     .MarkedAreas = false},
    {.Kind = MenuKind::FileAreaList,
     .SourcePath = "MWORK\\FAREA.DAT",
     .Layout = LineLayout::Whole,
     .Records = &kFileAreaRecord,
     .Marker = MarkerKind::Number,
     .DescriptionOffset = 6,
     .MissingFileLine = "ERROR : The file \"FAREA.DAT\" does not exist in the \"MWORK\" directory, either",
     .BellsFirst = 0,
     .FirstTitle = "FILE AREA MENU : ",
     .LaterTitle = "FILE AREA MENU : ",
     .FirstStatus = "Generating File Area MENU for Security Level : ",
     .LaterStatus = "Generating File Area MENU for Security Level : ",
     .NameRule = DisplayNameRule::PerLevel,
     .NamePrefix = "DISPLAY\\DIRS",
     .AllName = "DISPLAY\\DIRSALL.ANS",
     .MarkedAreas = true},
}};
// A row out of place stops the build. So does a row left out at the end: it would be zero-filled,
// its Kind would read as Main, and that does not match the last kind. A new kind has to go into
// kAllMenuKinds too, since that array sizes the table and is what the rows are compared with.
static_assert(RowsInKindOrder(kProfiles));

}  // namespace

// The enumerators count up from 0, so the kind's value is its row number: Sysop is 3 and gets the
// fourth row. There is no range check, so the kind must be a real enumerator. The row lives as
// long as the program, which lets ItemSource keep a pointer to it.
const KindProfile& ProfileOf(MenuKind kind) { return kProfiles[static_cast<std::size_t>(kind)]; }

// The row's NameRule picks between the per-level name and the ALL name. Only a text of no length
// counts as empty; a single space does not, and would go into the name.
std::optional<DisplayName> DisplayNameOf(const KindProfile& profile, std::string_view level_text, std::int16_t level) {
  const auto per_level = [&] {
    // The text is used as read, not rebuilt from the number, so "50" gives DISPLAY\MAIN50.ANS and
    // "050" gives DISPLAY\MAIN050.ANS, though both mean level 50.
    std::string path(profile.NamePrefix);
    path.append(level_text);
    path.append(".ANS");
    return DisplayName{std::move(path), true};
  };
  // Holds nothing of the level line, hence the false flag.
  const DisplayName all{std::string(profile.AllName), false};
  switch (profile.NameRule) {
    // The number plays no part here: a level of 1000 or more still gets a file of its own, unlike
    // under PerLevelBelow1000.
    case DisplayNameRule::PerLevel: return level_text.empty() ? all : per_level();
    // Text and number are both ignored, and the rows with this rule leave NamePrefix empty.
    case DisplayNameRule::Single: return all;
    case DisplayNameRule::PerLevelBelow1000:
      // Has to come before the test of the number: an empty text with a level below 1000 would
      // otherwise give DISPLAY\Quest.ANS, a name without a level, in place of ending the run.
      if (level_text.empty()) return std::nullopt;
      // 999 gives DISPLAY\Quest999.ANS and 1000 gives DISPLAY\QuestAll.ANS. A negative level
      // counts as below the limit and keeps its own name.
      return level >= 1000 ? all : per_level();
  }
  // Reached only by a value that is no enumerator, as each rule above returns.
  return std::nullopt;
}

// A level line goes into a display file's name unchanged; one that holds a
// separator (or a NUL, which ends a name here) would name a file elsewhere.
bool IsFileNamePart(std::string_view level_text) {
  // The length 3 is needed: without it the view would end at the NUL and the search would cover
  // the two separators alone.
  return level_text.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace talovex
