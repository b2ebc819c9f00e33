// Arbitrary bytes as TALOVEX.CFG, read as every composer reads it, with the
// BBS paths resolved as the composers resolve them, case-blind, on a small
// BBS tree whose names differ from the program's in letter case. The home
// always ends in a backslash, every line keeps its limit, and a path never
// keeps a backslash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/stop.hpp"
#include "dos/dos_path.hpp"
#include "run/config.hpp"
#include "support/fuzz_check.hpp"
#include "support/fuzz_folder.hpp"
#include "support/memory_file.hpp"

namespace {

using talovex::test::Check;

const talovex::FuzzFolder& Bbs() {
  static const talovex::FuzzFolder folder;
  static const bool made = [] {
    folder.Write(folder / "bbs/nwork/Main.mnu", "header\r\n");
    folder.Write(folder / "bbs/MWork/mconf.DAT", "");
    folder.Write(folder / "Bbs/DISPLAY/main10.ans", "old");
    return true;
  }();
  Check(made);
  return folder;
}

void Resolve(const std::string& root, std::string_view relative) {
  const std::filesystem::path path = Bbs().path() / talovex::FromDosPath(root + std::string(relative));
  Check(path.native().find('\\') == std::string::npos);
  const std::filesystem::path found = talovex::FindExisting(path);
  const std::filesystem::path for_create = talovex::FindForCreate(path);
  Check(found.filename().native().size() == path.filename().native().size());
  Check(for_create.filename().native().size() == path.filename().native().size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static talovex::MemoryFile file;
  file.Assign({data, size});
  talovex::ConfigFile config;
  Check(config.Open(file.path()));
  for (int pass = 0; pass < 2; ++pass) {
    config.RewindConfig();
    const std::string& root = config.BbsRoot();
    Check(!root.empty() && root.back() == '\\' && root.size() <= 256 && config.BbsName().size() <= 255);
    Resolve(root, "NWORK\\MAIN.MNU");
    Resolve(root, "MWORK\\MCONF.DAT");
    std::size_t levels = 0;
    while (!config.AtEnd()) {
      const std::string level = config.ReadLine();
      Check(level.size() <= 255 && level.find('\r') == std::string::npos && level.find('\x1a') == std::string::npos);
      if (level.find_first_of("/\\") == std::string::npos && level.find('\0') == std::string::npos)
        Resolve(root, "DISPLAY\\MAIN" + level + ".ANS");
      Check(++levels <= size + 1);
    }
  }
  return 0;
}
