// A small BBS in a folder, as the program finds it: TALOVEX.CFG (levels 10
// and 20), the six screen files (each template a blue bar on row 1), one
// short source for each kind, the two record files and an empty DISPLAY.
// Every check of talovex-preview passes on it; tests spoil what they test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "menus/records.hpp"
#include "support/test_support.hpp"

namespace talovex::test {

inline std::string ConferenceRecord(std::int16_t level, std::string_view name) {
  return EncodeRecord(kConferenceRecord, {.Description = std::string(name), .RequiredLevel = level});
}
inline std::string FileAreaRecord(std::int16_t level, std::string_view name) {
  return EncodeRecord(kFileAreaRecord, {.Description = std::string(name), .RequiredLevel = level});
}

inline void WriteSmallBbs(const std::filesystem::path& dir) {
  WriteFile(dir / "TALOVEX.CFG", "bbs\\\r\nTest BBS\r\n10\r\n20\r\n");
  for (const char* name : {"MENU1.ANS", "MENU2.ANS", "MENU3.ANS", "MENU4.ANS"})
    WriteFile(dir / name, "\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;34;40m" + std::string(80, '\xDB') + "\x1b[0m");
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

}  // namespace talovex::test
