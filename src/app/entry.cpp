#include "app/entry.hpp"

#include <new>

#include "app/automatic.hpp"
#include "app/interactive.hpp"
#include "base/printable.hpp"
#include "base/stop.hpp"
#include "emu/glyphs.hpp"

namespace talovex {
namespace {

// Inside the frame 44 columns; a shade column on the right and a shade row
// below, one column to the right.
constexpr std::size_t kBannerInside = 44;

std::string BoxRow(std::string_view inside) {
  std::string row(1, glyph::kVertical);
  row.append(inside);
  row.append(kBannerInside - inside.size(), ' ');
  row.push_back(glyph::kVertical);
  row.push_back(glyph::kLightShade);
  return row;
}

std::array<std::string, 7> MakeBannerBox() {
  const std::string rule(kBannerInside, glyph::kHorizontal);
  return {
      glyph::kTopLeft + rule + glyph::kTopRight,
      BoxRow(" TALOVEX"),
      BoxRow(""),
      BoxRow(" Colour menu maker for TriBBS, version 1.0"),
      BoxRow(" Linux edition by the TaloVex developers"),
      glyph::kBottomLeft + rule + glyph::kBottomRight + glyph::kLightShade,
      " " + std::string(kBannerInside + 2, glyph::kLightShade),
  };
}

char SecondCharacterOfFirstParameter(const Program& program) {
  if (program.params.empty()) return 0;
  const std::string& first = program.params.front();
  return first.size() >= 2 ? first[1] : '\0';
}

void Dispatch(Program& program) {
  if (program.params.empty()) {
    StartInteractive(program);
    return;
  }
  switch (SecondCharacterOfFirstParameter(program)) {
    case 'r':
    case 'R': RunAutomatic(program); break;
    case 'h':
    case 'H':
    case '?': ShowHelp(program.console); break;
    default: ShowUnrecognisedParameter(program.console); break;
  }
}

// What was written before a stop still reaches the host.
void PresentAfterStop(Console& console) {
  try {
    console.Present();
  } catch (const ProgramStop&) {
  }
}

}  // namespace

const std::array<std::string, 7>& BannerBox() {
  static const std::array<std::string, 7> box = MakeBannerBox();
  return box;
}

bool TestAnsiCursor(Console& console) {
  console.Write("\x1b[4;1H");
  const BiosCursor at = console.ReadCursorPosition();
  return at.column == 0 && at.row == 3;
}

void ShowAnsiMissing(Console& console) {
  console.ClearWindow({.left = 0, .top = 0, .right = kColumns - 1, .bottom = kRows - 1}, Attribute(kWhite, kBlack));
  console.WriteLine();
  console.WriteLine("ERROR: This program requires that you have the line DEVICE=ANSI.SYS.");
  console.WriteLine("       in your CONFIG.SYS file located in the root directory of the ");
  console.WriteLine("       boot drive (i.e C:)");
  console.WriteLine();
  console.WriteLine();
  StopProgram(0);
}

void OpenConfig(Program& program) {
  const std::filesystem::path path = program.OwnFile("TALOVEX.CFG");
  if (program.config.Open(path)) return;
  Console& console = program.console;
  console.SetColors(kLightGrey, kBlack);
  console.ClearScreen();
  console.WriteLine("\a\aERROR: TaloVex can not locate the configuration file that has the");
  console.WriteLine("       list of security levels and name of the BBS, halting program.");
  console.WriteLine();
  console.WriteLine("Press [ENTER] to Continue.");
  console.WriteLine();
  console.WriteLine();
  console.WaitForEnter();
  // A FIFO or a device there stops the run as a missing file does, and is
  // named, as the screen would call it missing.
  const std::string not_a_file = program.config.NotAFileLine();
  if (!not_a_file.empty()) StopWithMessage(0, not_a_file);
  // Where nobody sees the screen, the night's job says why it built nothing.
  if (!program.tell_failures) StopProgram(0);
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(program.home, error).lexically_normal();
  if (error) folder = program.home;
  if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
  StopWithMessage(0, program.config.OpenFailureLine() + "; nothing is built (write TALOVEX.CFG in " +
                         Printable(folder.string()) + ", the folder talovex is started in: see talovex(5))");
}

void ShowHelp(Console& console) {
  console.SetColors(kLightGrey, kBlack);
  console.ClearScreen();
  console.WriteLine();
  console.WriteLine();
  console.WriteLine(glyph::kFullBlock + std::string(" TALOVEX HELP"));
  console.WriteLine(std::string(14, glyph::kUpperHalfBlock));
  console.WriteLine();
  for (const std::string& row : BannerBox()) console.WriteLine(row);
  console.WriteLine();
  console.WriteLine();
  console.WriteLine("USAGE");
  console.WriteLine();
  console.WriteLine("TALOVEX [/r]");
  console.WriteLine();
  console.WriteLine("     Using the optional parameter \"/r\" will let TALOVEX, Randomize");
  console.WriteLine("     the Menu Styles and Save the the menus automatically. ");
  console.WriteLine();
  console.WriteLine("     This feature can be used in a Between Batch file or nightly maintence");
  console.WriteLine("     Batch file to make your BBS look different everytime some one logs into");
  console.WriteLine("     your TriBBS System.");
  console.WriteLine();
  console.WriteLine("     If YOU want to change a perticular menu your self type TALOVEX without");
  console.WriteLine("     any parameters.");
  console.WriteLine();
}

void ShowUnrecognisedParameter(Console& console) {
  console.WriteLine();
  console.WriteLine("\a\aERROR: Unreconized Parameter");
  console.WriteLine();
  console.WriteLine("Type TaloVEX /? for Help");
  console.WriteLine();
}

void NormalExit(Console& console) {
  console.SetColors(kLightGrey, kBlack);
  console.SetCursorShape(false);
}

RunResult RunTalovex(Program& program) {
  Console& console = program.console;
  try {
    console.InitConsole();
    program.random.SeedFromTimeOfDay();
    if (!TestAnsiCursor(console)) ShowAnsiMissing(console);
    OpenConfig(program);
    program.LoadDrives();
    Dispatch(program);
    const int exit_code = program.TellHeldDisplayFiles();
    NormalExit(console);
    console.Present();
    return {exit_code, {}, std::move(program.notices)};
  } catch (const ProgramStop& stop) {
    PresentAfterStop(console);
    // The files committed before the stop go in place now, so a held one
    // among them is told too.
    program.display.FinishCommits();
    program.TellHeldDisplayFiles();
    return {stop.exit_code(), stop.message(), std::move(program.notices)};
  } catch (const std::bad_alloc&) {
    // The unwinding gave back what the run held, so the line can be made.
    PresentAfterStop(console);
    return {kOutOfMemoryExitCode, std::string(kOutOfMemoryLine), std::move(program.notices)};
  }
}

}  // namespace talovex
