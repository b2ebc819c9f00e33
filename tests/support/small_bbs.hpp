// A small BBS in a folder, as the program finds it: TALOVEX.CFG (levels 10
// and 20), the six screen files (each template a blue bar on row 1, its
// style's title row in the title's background and its item rows in the
// text's), one short source for each kind, the two record files and an
// empty DISPLAY. Every check of talovex-preview passes on it; tests spoil
// what they test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "emu/colour.hpp"
#include "menus/records.hpp"
#include "menus/style_layout.hpp"
#include "support/test_support.hpp"

namespace talovex::test {

inline std::string ConferenceRecord(std::int16_t level, std::string_view name) {
  return EncodeRecord(kConferenceRecord, {.Description = std::string(name), .RequiredLevel = level});
}
inline std::string FileAreaRecord(std::int16_t level, std::string_view name) {
  return EncodeRecord(kFileAreaRecord, {.Description = std::string(name), .RequiredLevel = level});
}

// Whole rows of blanks in a background, from column 1 of `row`.
inline std::string BlankRows(int row, int count, std::uint8_t background) {
  return "\x1b[" + std::to_string(row) + ";1H\x1b[" + std::string(BackgroundParameter(background)) + "m" +
         std::string(static_cast<std::size_t>(80 * count), ' ');
}

// A template that gives its style's title and entries their own
// backgrounds: the item rows of every kind, the file area list's included.
inline std::string SmallTemplate(LayoutStyle style) {
  const StyleLayout common = LookupStyleLayout(MenuKind::Main, style);
  const StyleLayout areas = LookupStyleLayout(MenuKind::FileAreaList, style);
  const int first = std::min(common.FirstRow, areas.FirstRow);
  const int limit = std::max(common.RowLimit, areas.RowLimit);
  return "\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;34;40m" + std::string(80, '\xDB') +
         BlankRows(common.TitleRow, 1, common.TitleBg) + BlankRows(first, limit - first, common.TextBg) + "\x1b[0m";
}

inline void WriteSmallBbs(const std::filesystem::path& dir) {
  WriteFile(dir / "TALOVEX.CFG", "bbs\\\r\nTest BBS\r\n10\r\n20\r\n");
  for (LayoutStyle style = 1; style <= 4; ++style)
    WriteFile(dir / ("MENU" + std::to_string(style) + ".ANS"), SmallTemplate(style));
  WriteFile(dir / "TALOVEX.ANS", "\x1b[2J");
  WriteFile(dir / "MENUS.ANS", "\x1b[2J");
  const std::filesystem::path work = dir / "bbs" / "NWORK";
  WriteFile(work / "MAIN.MNU", "Main menu\r\nM,Message menu,10\r\nF,File menu,10\r\nS,Sysop menu,20\r\n");
  WriteFile(work / "MESSAGE.MNU", "Message menu\r\nR,Read mail,10\r\n");
  WriteFile(work / "Files.MNU", "File menu\r\nD,Download,10\r\n");
  WriteFile(work / "Sysop.MNU", "Sysop menu\r\nU,User editor,20\r\n");
  WriteFile(work / "Doors.MNU", "Doors\r\n1,Chess,CHESS.BAT,10\r\n");
  WriteFile(work / "DoorBull.MNU", "Door bulletins\r\nNew doors this week\r\n");
  WriteFile(work / "Bulletin.MNU", "Bulletins\r\nNews, weather, sports\r\n");
  WriteFile(work / "Question.MNU", "Questions\r\nFavourite colour,10\r\n");
  WriteFile(dir / "bbs" / "MWORK" / "MCONF.DAT",
            ConferenceRecord(0, "Main board") + ConferenceRecord(20, "Sysop talk"));
  WriteFile(dir / "bbs" / "MWORK" / "FAREA.DAT", FileAreaRecord(0, "Uploads"));
  std::filesystem::create_directories(dir / "bbs" / "DISPLAY");
}

// The small BBS with a Main menu of 30 entries, which takes two pages in
// every style, built by the real talovex /r; what the run gave.
inline ProcessResult BuildTwoPageBbs(const std::filesystem::path& dir) {
  WriteSmallBbs(dir);
  std::string main = "Main menu\r\n";
  for (int i = 0; i < 30; ++i) {
    const char key = static_cast<char>(i < 26 ? 'A' + i : '0' + i - 26);
    main += std::string(1, key) + ",Entry " + std::to_string(i) + ",10\r\n";
  }
  WriteFile(dir / "bbs" / "NWORK" / "MAIN.MNU", main);
  return RunBinary({TalovexBinary(), "/r"}, {.cwd = dir});
}

}  // namespace talovex::test
