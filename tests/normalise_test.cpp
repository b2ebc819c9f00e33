// talovex-preview --normalise end to end: the real binary on screen files in
// a temporary folder, its output read back as a file, and a real
// pseudo-terminal where it must not write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "emu/screen_file.hpp"
#include "support/pty_session.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

const std::string kArt = "\x1b[1;33mHarbour\r\n\x1b[0;36mat night\r\n";

class Normalise : public ::testing::Test {
 protected:
  test::ProcessResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), {TALOVEX_PREVIEW_BINARY, "--normalise"});
    return test::RunBinary(args, {.cwd = dir.path()});
  }

  static Sauce RecordOf(const std::string& file) {
    const std::optional<SauceTail> tail = DecodeSauce(file, file.size());
    EXPECT_TRUE(tail) << test::Visible(file);
    return tail ? tail->sauce : Sauce{};
  }

  test::TempDir dir;
};

// The record behind the art is the file's, not its picture, whether or not
// a Ctrl-Z stands before it (an ANSI editor that wrote none): both files
// normalise to the same bytes, the record and its comments kept.
TEST_F(Normalise, ASauceRecordWithoutACtrlZIsTheRecordNotArt) {
  const Sauce sauce{.title = "Harbour at night", .author = "Jo", .date = "20240101", .comments = std::string(64, 'c')};
  const std::string record = EncodeSauce(sauce, kArt.size());
  test::WriteFile(dir / "WITH.ANS", kArt + kEndOfText + record);
  test::WriteFile(dir / "WITHOUT.ANS", kArt + record);

  const test::ProcessResult with = Run({"WITH.ANS"});
  ASSERT_EQ(with.exit_code, 0) << with.err;
  const test::ProcessResult without = Run({"WITHOUT.ANS"});
  EXPECT_EQ(without.exit_code, 0);
  EXPECT_EQ(without.err, "");
  EXPECT_EQ(test::Visible(without.out), test::Visible(with.out));
  const Sauce kept = RecordOf(without.out);
  EXPECT_EQ(kept.title, sauce.title);
  EXPECT_EQ(kept.comments, sauce.comments);
}

// A control byte in the record's text would act on whatever terminal lists
// the file's title: the message shows it escaped, the new record has a '?'
// in its place. A record made from the file's name gets the same.
TEST_F(Normalise, ControlBytesOfTheRecordAreShownEscapedAndNeverCopied) {
  const Sauce sauce{.title = "Ti\x1b]0;owned\atle",
                    .author = "\x1b[2JJo",
                    .date = "20240101",
                    .comments = std::string(64, 'c') + "line \x9b\x1b[5m" + std::string(54, ' ')};
  test::WriteFile(dir / "ART.ANS", kArt + kEndOfText + EncodeSauce(sauce, kArt.size()));
  test::WriteFile(dir / "A\x1b[7mB.ANS", kArt);

  const test::ProcessResult run = Run({"ART.ANS", "NEW.ANS"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(
      test::Visible(run.err),
      test::Visible("talovex-preview: ART.ANS: the SAUCE title holds control bytes (\"Ti\\x1B]0;owned\\x07tle\"): "
                    "the new record has a ? for each\n"
                    "talovex-preview: ART.ANS: the SAUCE author holds control bytes (\"\\x1B[2JJo\"): the new "
                    "record has a ? for each\n"
                    "talovex-preview: ART.ANS: the SAUCE comment line 2 holds control bytes (\"line "
                    "\\x9B\\x1B[5m" +
                    std::string(54, ' ') + "\"): the new record has a ? for each\n"));
  const Sauce safe = RecordOf(test::ReadFile(dir / "NEW.ANS"));
  EXPECT_EQ(safe.title, "Ti?]0;owned?tle");
  EXPECT_EQ(safe.author, "?[2JJo");
  // 0x9B is a letter of code page 437, as in the art itself.
  EXPECT_EQ(safe.comments, std::string(64, 'c') + "line \x9b?[5m" + std::string(54, ' '));

  const test::ProcessResult named = Run({"A\x1b[7mB.ANS", "NAMED.ANS"});
  EXPECT_EQ(named.exit_code, 0) << named.err;
  EXPECT_EQ(RecordOf(test::ReadFile(dir / "NAMED.ANS")).title, "A?[7mB");
}

// OUT is replaced by a new file, never written over: a hard link to the old
// one (and a reader that holds it open) keeps the old bytes whole, also when
// a file is normalised in place.
TEST_F(Normalise, OutIsANewFileRenamedOverTheOld) {
  const std::string old_bytes = kArt + kEndOfText + EncodeSauce({.title = "Harbour"}, kArt.size());
  test::WriteFile(dir / "ART.ANS", old_bytes);
  fs::create_hard_link(dir / "ART.ANS", dir / "LINK.ANS");
  struct stat before {};
  ASSERT_EQ(::stat((dir / "ART.ANS").c_str(), &before), 0);

  const test::ProcessResult run = Run({"ART.ANS", "ART.ANS"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(test::ReadFile(dir / "ART.ANS"), old_bytes);
  EXPECT_EQ(test::ReadFile(dir / "LINK.ANS"), old_bytes);
  struct stat after {};
  ASSERT_EQ(::stat((dir / "ART.ANS").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
}

// The new file is art, whose sequences would drive the terminal, and a
// terminal keeps nothing: standard output there, or a terminal named as OUT,
// is refused with one line before anything is written.
TEST_F(Normalise, ATerminalIsNoPlaceForTheNewFile) {
  test::WriteFile(dir / "ART.ANS", kArt);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } kCases[] = {
      {.args = {"ART.ANS"},
       .message = "talovex-preview: give OUT, or send standard output to a file: the new ART.ANS is not for the "
                  "terminal\r\n"},
      {.args = {"ART.ANS", "/dev/tty"},
       .message = "talovex-preview: /dev/tty is a terminal: give a file as OUT; the new ART.ANS is not for the "
                  "terminal\r\n"},
      {.args = {"ART.ANS", "/dev/stdout"},
       .message = "talovex-preview: /dev/stdout is a terminal: give a file as OUT; the new ART.ANS is not for the "
                  "terminal\r\n"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args = {TALOVEX_PREVIEW_BINARY, "--normalise"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    test::PtySession session(args, {.cwd = dir.path()});
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.exit_code(), 1) << c.args.back();
    EXPECT_EQ(test::Visible(session.output()), test::Visible(c.message));
  }
}

}  // namespace
}  // namespace talovex
