// The version is written once, in the project() call of CMakeLists.txt; every
// place that shows it to a user or a packager must say the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

const std::string kVersion = TALOVEX_VERSION;

// `version` as it stands in a regular expression.
std::string Quoted(const std::string& version) { return std::regex_replace(version, std::regex(R"(\.)"), R"(\.)"); }

TEST(Version, ProgramsSayTheProjectVersion) {
  // The banner of the help screen, in the console's byte stream.
  const auto help = test::RunBinary({test::TalovexBinary(), "/?"}, {.cwd = test::SourceDir() / "demo"});
  EXPECT_NE(help.out.find("Colour menu maker for TriBBS, version " + kVersion + " "), std::string::npos);

  const auto preview = test::RunBinary({TALOVEX_PREVIEW_BINARY, "--version"}, {});
  EXPECT_EQ(preview.exit_code, 0);
  EXPECT_EQ(preview.out, "talovex-preview " + kVersion + "\n");
}

TEST(Version, FilesSayTheProjectVersion) {
  const fs::path source = test::SourceDir();
  struct Place {
    fs::path file;
    std::string pattern;  // where the version stands, as $VERSION
  };
  std::vector<Place> places = {
      {.file = source / "demo/TALOVEX.ANS", .pattern = "Version $VERSION "},
      {.file = source / "debian/changelog", .pattern = "^talovex \\($VERSION\\) "},
  };
  // Every manual page, talovex(5) too once it is there.
  for (const auto& entry : fs::directory_iterator(source / "man"))
    places.push_back({.file = entry.path(), .pattern = "^\\.TH [A-Z-]+ [0-9] [0-9-]+ \"TaloVex $VERSION\" "});

  for (const Place& place : places) {
    const std::string pattern = std::regex_replace(place.pattern, std::regex(R"(\$VERSION)"), Quoted(kVersion));
    const std::string text = test::ReadFile(place.file);
    // The first line for the changelog and the pages: an older entry or a
    // quoted example further down does not count.
    const std::string first_line = text.substr(0, text.find('\n'));
    const bool whole_file = place.file.extension() == ".ANS";
    EXPECT_TRUE(std::regex_search(whole_file ? text : first_line, std::regex(pattern)))
        << place.file << " does not give version " << kVersion << " as " << pattern;
  }
}

// The manual pages are one release's, and carry its one date.
TEST(Version, ManualPagesCarryOneDate) {
  std::set<std::string> dates;
  for (const auto& entry : fs::directory_iterator(test::SourceDir() / "man")) {
    const std::string text = test::ReadFile(entry.path());
    std::smatch date;
    const std::string first_line = text.substr(0, text.find('\n'));
    ASSERT_TRUE(std::regex_search(first_line, date, std::regex(R"(^\.TH [A-Z-]+ [0-9] ([0-9]{4}-[0-9]{2}-[0-9]{2}) )")))
        << entry.path() << ": " << first_line;
    dates.insert(date[1]);
  }
  EXPECT_EQ(dates.size(), 1u) << "the pages' dates differ: " << ::testing::PrintToString(dates);
}

}  // namespace
}  // namespace talovex
