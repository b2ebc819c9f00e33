/*
 * Checks the conversion of DOS paths and the lookups that match names without regard to letter
 * case. The conversion works on text alone and is driven by tables. The lookups depend on what the
 * disk holds, so their tests build small trees in a temporary directory and ask for names in other
 * cases. The free functions look anew each time, and DosNames is held against them as the measure
 * of what it should find.
 */
#include "dos/dos_path.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

struct PathCase {
  const char* name;
  const char* dos;
  const char* path;
};

// GoogleTest calls this to print a parameter, so a failure shows the row's name instead of the
// struct's raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class FromDosPathTable : public ::testing::TestWithParam<PathCase> {};

// The native text is compared, not the path objects: path equality treats repeated separators as
// one, and the text shows them.
TEST_P(FromDosPathTable, Path) { EXPECT_EQ(FromDosPath(GetParam().dos).native(), GetParam().path); }

// C:BBS without a backslash still starts at the root, since no current directory is kept for a
// drive. Only a single letter before the colon is a drive: in bbs:x the colon comes third and in
// 1: a digit precedes it, so both stay names.
const PathCase kPathCases[] = {
    {"DriveAndRoot", "C:\\BBS\\", "/BBS/"},
    {"DriveWithoutRoot", "C:BBS\\NWORK", "/BBS/NWORK"},
    {"LowerCaseDrive", "d:\\tri\\bbs", "/tri/bbs"},
    {"DriveAlone", "C:", "/"},
    {"RelativeStaysRelative", "BBS\\DISPLAY\\MAIN10.ANS", "BBS/DISPLAY/MAIN10.ANS"},
    {"PosixUnchanged", "/srv/bbs/", "/srv/bbs/"},
    {"MixedSeparators", "/srv/bbs\\DISPLAY\\MAIN10.ANS", "/srv/bbs/DISPLAY/MAIN10.ANS"},
    {"ColonLaterIsAName", "bbs:x\\a", "bbs:x/a"},
    {"DigitBeforeColonIsAName", "1:\\a", "1:/a"},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Names, FromDosPathTable, ::testing::ValuesIn(kPathCases),
                         [](const ::testing::TestParamInfo<PathCase>& row) { return std::string(row.param.name); });

// A drive letter with a folder of its own is that folder; the others stay
// the root.
TEST(FromDosPath, DriveLettersThroughTheirFolders) {
  // The letter is set in lower case and asked for in both. The folder replaces the root only for
  // C:, so D: still gives /TRIBBS, and a path without a letter stays relative.
  DriveMap drives;
  ASSERT_TRUE(drives.Set('c', {.folder = "/home/bbs/.dosemu/drive_c", .origin = "test"}));
  EXPECT_FALSE(drives.Set('1', {.folder = "/x", .origin = "test"}));
  const struct {
    const char* dos;
    const char* path;
  } rows[] = {
      {"C:\\TRIBBS\\", "/home/bbs/.dosemu/drive_c/TRIBBS/"},
      {"c:TRIBBS\\NWORK", "/home/bbs/.dosemu/drive_c/TRIBBS/NWORK"},
      {"C:", "/home/bbs/.dosemu/drive_c"},
      {"C:\\", "/home/bbs/.dosemu/drive_c"},
      {"D:\\TRIBBS", "/TRIBBS"},
      {"TRIBBS\\NWORK", "TRIBBS/NWORK"},
  };
  for (const auto& row : rows) EXPECT_EQ(FromDosPath(row.dos, drives).native(), row.path) << row.dos;
  EXPECT_EQ(DriveLetterOf("c:\\x"), 'C');
  EXPECT_EQ(DriveLetterOf("1:\\x"), 0);
}

// A BBS copied to Linux in lower case.
class LowerCaseBbs : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so files one test adds do not reach the
  // next.
  void SetUp() override {
    fs::create_directories(dir / "bbs/nwork");
    fs::create_directories(dir / "bbs/display");
    test::WriteFile(dir / "bbs/nwork/main.mnu", "x");
  }
  test::TempDir dir;
};

TEST_F(LowerCaseBbs, EveryComponentFoundWithoutRegardToCase) {
  EXPECT_EQ(FindExisting(dir / "BBS/NWORK/MAIN.MNU"), dir / "bbs/nwork/main.mnu");
  EXPECT_EQ(FindExisting(dir / "Bbs/nWork/Main.Mnu"), dir / "bbs/nwork/main.mnu");
  EXPECT_EQ(FindExisting(dir / "bbs/nwork/main.mnu"), dir / "bbs/nwork/main.mnu");
  EXPECT_EQ(FindExisting(dir / "BBS/NWORK/"), dir / "bbs/nwork/");
}

// The lookup keeps the components it has matched: BBS becomes bbs before MWORK fails. A file in
// the middle of a path ends the matching in the same way, so X stays below main.mnu.
TEST_F(LowerCaseBbs, WhatDoesNotExistIsKeptAsGiven) {
  EXPECT_EQ(FindExisting(dir / "BBS/MWORK/MCONF.DAT"), dir / "bbs/MWORK/MCONF.DAT");
  EXPECT_EQ(FindExisting(dir / "BBS/NWORK/MAIN.MNU/X"), dir / "bbs/nwork/main.mnu/X");
  // Only ASCII letters fold: other bytes must match exactly.
  test::WriteFile(dir / "bbs/\xE4.mnu", "x");
  // 0xC4 and 0xE4 differ by 0x20, as the two cases of an ASCII letter do, so folding by that bit
  // alone would wrongly match them.
  EXPECT_EQ(FindExisting(dir / "BBS/\xC4.MNU"), dir / "bbs/\xC4.MNU");
}

TEST_F(LowerCaseBbs, RelativePathsFromTheCurrentDirectory) {
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  const fs::path found = FindExisting("BBS/NWORK/MAIN.MNU");
  const fs::path dotted = FindExisting("./BBS/../BBS/NWORK/MAIN.MNU");
  // The current directory belongs to the whole process, so it is put back before the results are
  // checked.
  fs::current_path(before);
  EXPECT_EQ(found, "bbs/nwork/main.mnu");
  EXPECT_EQ(dotted, "./bbs/../bbs/nwork/main.mnu");
}

// Capitals sort before small letters in byte order, so MAIN.mnu comes before Main.MNU and
// main.mnu. It is the answer for both spellings that have no exact match, whatever order the
// directory lists its entries in.
TEST(FindExisting, ExactMatchFirstThenTheFirstInByteOrder) {
  test::TempDir dir;
  for (const char* name : {"main.mnu", "Main.MNU", "MAIN.mnu"}) test::WriteFile(dir / name, name);
  EXPECT_EQ(FindExisting(dir / "main.mnu"), dir / "main.mnu");
  EXPECT_EQ(FindExisting(dir / "Main.MNU"), dir / "Main.MNU");
  EXPECT_EQ(FindExisting(dir / "MAIN.MNU"), dir / "MAIN.mnu");
  EXPECT_EQ(FindExisting(dir / "mAIN.mNU"), dir / "MAIN.mnu");
}

// The same question gets three answers as the directory fills: the name as asked, then the
// lower-case file to replace, then the exact match, which wins over it.
TEST_F(LowerCaseBbs, CreateReplacesTheFileThatDiffersOnlyInCase) {
  EXPECT_EQ(FindForCreate(dir / "BBS/DISPLAY/MAIN10.ANS"), dir / "bbs/display/MAIN10.ANS");
  test::WriteFile(dir / "bbs/display/main10.ans", "old");
  EXPECT_EQ(FindForCreate(dir / "BBS/DISPLAY/MAIN10.ANS"), dir / "bbs/display/main10.ans");
  test::WriteFile(dir / "bbs/display/MAIN10.ANS", "old");
  EXPECT_EQ(FindForCreate(dir / "BBS/DISPLAY/MAIN10.ANS"), dir / "bbs/display/MAIN10.ANS");
}

TEST_F(LowerCaseBbs, CreateDoesNotTakeADirectoryForTheFile) {
  fs::create_directories(dir / "bbs/display/main20.ans");
  EXPECT_EQ(FindForCreate(dir / "BBS/DISPLAY/MAIN20.ANS"), dir / "bbs/display/MAIN20.ANS");
  // A bare name comes back bare, without a directory put in front.
  EXPECT_EQ(FindForCreate("MAIN20.ANS"), "MAIN20.ANS");
}

// A run's remembered lookups find what looking anew finds, while the run
// creates the files it is told to: a name created earlier in the run is
// replaced later when asked for in another case, and of names that differ
// only in case the same one is taken.
TEST_F(LowerCaseBbs, RememberedLookupsFindWhatLookingAnewFinds) {
  for (const char* name : {"bbs/display/main10.ans", "bbs/display/Main10.ANS", "bbs/display/MAIN11.ans"})
    test::WriteFile(dir / name, "old");
  fs::create_directories(dir / "bbs/display/main20.ans");
  DosNames names;
  // The order matters: MAINa.ANS is created first, so MAINA.ANS and Maina.ans must then find it
  // through the remembered listing.
  const char* asked[] = {"MAIN10.ANS", "main10.ans", "MAIN11.ANS", "MAIN20.ANS", "main20.ans", "MAINa.ANS",
                         "MAINA.ANS",  "Maina.ans",  "MAINa.ANS",  "..",         "."};
  for (const char* name : asked) {
    SCOPED_TRACE(name);
    const fs::path path = dir / "BBS/DISPLAY" / name;
    const fs::path found = FindForCreate(path);
    EXPECT_EQ(names.FindForCreate(path), found);
    // Both lookups have run by now, so they saw the same directory. Writing the file keeps the
    // caller's promise to DosNames that a returned name exists from then on; directories, such as
    // those for the two dot names, are left alone.
    if (!fs::is_directory(found)) test::WriteFile(found, "new");
  }
  EXPECT_EQ(names.FindExisting(dir / "BBS/NWORK/MAIN.MNU"), dir / "bbs/nwork/main.mnu");
  EXPECT_EQ(names.FindExisting(dir / "BBS/MWORK/MCONF.DAT"), dir / "bbs/MWORK/MCONF.DAT");
  EXPECT_EQ(names.FindForCreate(dir / "BBS/DISPLAY/"), FindForCreate(dir / "BBS/DISPLAY/"));
}

TEST(DosNames, RelativeNamesFromTheCurrentDirectory) {
  test::TempDir dir;
  test::WriteFile(dir / "main20.ans", "old");
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  DosNames names;
  const fs::path found = names.FindForCreate("MAIN20.ANS");
  // A second name in the same directory, with nothing to match, is kept as asked.
  const fs::path created = names.FindForCreate("MAIN30.ANS");
  fs::current_path(before);
  EXPECT_EQ(found, "main20.ans");
  EXPECT_EQ(created, "MAIN30.ANS");
}

}  // namespace
}  // namespace talovex
