// talovex-preview's outputs end to end, on a board with many pages built by
// the real talovex /r: pictures drawn on several cores, outputs that are
// FIFOs, devices and links, signals in the middle of a run, names that hold
// control bytes, the progress line on a real terminal, and a big gallery in
// a real browser.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/chromium.hpp"
#include "support/missing_tool.hpp"
#include "support/png_pixels.hpp"
#include "support/pty_session.hpp"
#include "support/small_bbs.hpp"
#include "support/test_support.hpp"

// Runs the real preview binary as a child process and judges it by its exit code, its messages and
// the files it leaves. One board is built for the whole suite and then only read, while each test
// keeps its files in temporary folders of its own. Most tests go through Run, which waits and
// captures the output; the signal test needs Spawn, which returns while the child still works, and
// the progress test needs a pseudo-terminal. HiddenFilesIn serves several tests as the check that
// no half-written output stays behind.
extern char** environ;

namespace talovex {
namespace {

namespace fs = std::filesystem;

// The small BBS with `levels` levels and a Main menu of `entries` entries,
// so that every level's Main menu runs to many pages.
void BuildBoard(const fs::path& dir, int levels, int entries) {
  // The stock files come first because the configuration and the Main menu written below replace
  // theirs.
  test::WriteSmallBbs(dir);
  std::string config = "bbs\\\r\nTest BBS\r\n";
  for (int level = 1; level <= levels; ++level) config += std::to_string(level * 10) + "\r\n";
  test::WriteFile(dir / "TALOVEX.CFG", config);
  std::string main = "Main menu\r\n";
  // Keys run from A to Z and start again, and the needed levels cycle from 0 to levels * 10. With
  // 8 levels, entry 81 gets key D (81 % 26 = 3) and level 0 (81 % 81), so each level sees a
  // different share of the entries.
  for (int i = 0; i < entries; ++i)
    main += std::string(1, static_cast<char>('A' + i % 26)) + ",Entry number " + std::to_string(i) + "," +
            std::to_string(i % (levels * 10 + 1)) + "\r\n";
  test::WriteFile(dir / "bbs" / "NWORK" / "MAIN.MNU", main);
  const test::ProcessResult built = test::RunBinary({test::TalovexBinary(), "/r"}, {.cwd = dir});
  // A failed ASSERT here returns from this helper only, so the caller goes on with a board that
  // has no finished display files.
  ASSERT_EQ(built.exit_code, 0) << built.err;
}

class PreviewOutputs : public ::testing::Test {
 protected:
  // GoogleTest calls this once before the suite's first test, so the costly build is done once.
  // Tests must not change the board, or those that run later would see the change.
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    BuildBoard(dir_->path(), 8, 300);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static fs::path Display() { return dir_->path() / "bbs" / "DISPLAY"; }

  // The arguments are taken by value, so putting the program's name in front leaves the caller's
  // list as it was. An empty cwd means the shared board's folder, where TALOVEX.CFG stands.
  static test::ProcessResult Run(std::vector<std::string> args, const fs::path& cwd = {}) {
    args.insert(args.begin(), TALOVEX_PREVIEW_BINARY);
    return test::RunBinary(args, {.cwd = cwd.empty() ? dir_->path() : cwd});
  }

  static test::TempDir* dir_;
};

test::TempDir* PreviewOutputs::dir_ = nullptr;

// Keyed by name, so the unspecified order of a directory listing does not matter and two folders
// compare equal when names and bytes agree. It does not descend into subfolders.
std::map<std::string, std::string> FilesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = test::ReadFile(entry.path());
  return files;
}

// Names the outputs' temporary files would have: a leading dot.
std::vector<std::string> HiddenFilesIn(const fs::path& dir) {
  std::vector<std::string> hidden;
  // The iterator below would throw on a missing folder; here that counts as nothing left over.
  if (!fs::exists(dir)) return hidden;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.path().filename().string().starts_with(".")) hidden.push_back(entry.path().string());
  return hidden;
}

TEST_F(PreviewOutputs, PicturesOnManyCoresEqualThoseOnOne) {
  test::TempDir out;
  const test::ProcessResult one =
      Run({"-j", "1", "--png", (out / "one").string(), "--sheet", (out / "one.png").string(), Display().string()});
  ASSERT_EQ(one.exit_code, 0) << one.err;
  const test::ProcessResult many =
      Run({"--jobs=8", "--png", (out / "many").string(), "--sheet", (out / "many.png").string(), Display().string()});
  ASSERT_EQ(many.exit_code, 0) << many.err;
  const auto pictures = FilesIn(out / "one");
  // Without this bound, two empty folders would pass the comparison below.
  EXPECT_GT(pictures.size(), 100u);
  // Compared inside EXPECT_TRUE, so a mismatch does not print the pictures' bytes.
  EXPECT_TRUE(pictures == FilesIn(out / "many"));
  EXPECT_EQ(test::ReadFile(out / "one.png"), test::ReadFile(out / "many.png"));
  EXPECT_TRUE(HiddenFilesIn(out.path()).empty());
}

TEST_F(PreviewOutputs, AFifoIsWrittenIntoAndStaysAFifo) {
  test::TempDir out;
  for (const std::string option : {"--html", "--sheet"}) {
    // The option without its two dashes names the pipe: "--html" gives html.fifo.
    const fs::path fifo = out / (option.substr(2) + ".fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string read;
    // Opening a FIFO for writing waits until someone opens it for reading, so the reader has to
    // run beside the program. It reads until the writer closes its end, and the join below must
    // come before `read` is looked at.
    std::thread reader([&] { read = test::ReadFile(fifo); });
    const test::ProcessResult run = Run({option, fifo.string(), (Display() / "MAIN10.ANS").string()});
    reader.join();
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fs::is_fifo(fifo)) << option;
    if (option == "--html") {
      EXPECT_TRUE(read.starts_with("<!DOCTYPE html>")) << read.substr(0, 100);
      EXPECT_TRUE(read.ends_with("</html>\n"));
    } else {
      // Three pages of 80 columns and four frame columns, 8 pixels each: 244 * 8 = 1952.
      EXPECT_EQ(test::DecodePng(read).width, (3 * 80 + 4) * 8);
    }
  }
}

TEST_F(PreviewOutputs, ALinkIsFollowedAndADeviceNeverReplaced) {
  test::TempDir out;
  // A link to a file: the file is replaced, the link stays; a link to no
  // file yet: its target is made.
  test::WriteFile(out / "old.png", "old");
  ::chmod((out / "old.png").c_str(), 0640);
  // The targets are relative, so they count from the link's own folder. The program runs in the
  // board's folder, so resolving them from there would miss old.png and new.png.
  fs::create_symlink("old.png", out / "link.png");
  fs::create_symlink("new.png", out / "dangling.png");
  for (const char* name : {"link.png", "dangling.png"}) {
    const test::ProcessResult run = Run({"--sheet", (out / name).string(), (Display() / "MAIN10.ANS").string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(out / name)) << name;
  }
  EXPECT_GT(test::DecodePng(test::ReadFile(out / "old.png")).height, 0);
  // A new file renamed over the old one would bring its own mode, so the old mode has to be
  // carried over. The mask covers the set-id and sticky bits too.
  EXPECT_EQ(fs::status(out / "old.png").permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_GT(test::DecodePng(test::ReadFile(out / "new.png")).height, 0);
  EXPECT_TRUE(HiddenFilesIn(out.path()).empty());

  // A device is written into: a full one fails with its error, and stays.
  const test::ProcessResult full = Run({"--sheet", "/dev/full", (Display() / "MAIN10.ANS").string()});
  EXPECT_EQ(full.exit_code, 1);
  // Every write to /dev/full fails with ENOSPC, which stands in for a full disk.
  EXPECT_NE(full.err.find("/dev/full: No space left on device"), std::string::npos) << full.err;
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  const test::ProcessResult null = Run({"--sheet", "/dev/null", (Display() / "MAIN10.ANS").string()});
  EXPECT_EQ(null.exit_code, 0) << null.err;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Another user's link in a sticky folder that everyone may write into (as
// /tmp is) is never followed, for any output, however far down the path it
// stands: the file it aims at stays as it was, and one line says why. The
// user's own link there is followed as before.
TEST_F(PreviewOutputs, AnotherUsersLinkInAStickyFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a link another user's takes root";
  // The entry lies in static storage that a later getpwnam call may overwrite, so it holds only as
  // long as nothing here looks up another user.
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  test::TempDir victims;
  test::TempDir shared;
  const fs::path tmp = shared / "tmp";
  fs::create_directory(tmp);
  ::chmod(tmp.c_str(), 01777);
  // The kernel's rule lets a link pass when its owner also owns the folder. With root as the
  // folder's owner, links owned by nobody fall under the refusal.
  ASSERT_EQ(::chown(tmp.c_str(), 0, 0), 0);
  const fs::path victim = victims / "victim";
  const fs::path victim_folder = victims / "folder";
  test::WriteFile(victim, "the sysop's own file");
  fs::create_directory(victim_folder);
  // lchown changes the link itself, where chown would follow it and give away the victim.
  const auto foreign_link = [&](const fs::path& target, const fs::path& link) {
    fs::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  };
  foreign_link(victim, tmp / "gallery.html");
  foreign_link(victim, tmp / "sheet.png");
  foreign_link(victim_folder, tmp / "pages");
  foreign_link(victim_folder, tmp / "copies");
  // The folder that goes with mine.html: the output named on the command line is no link, but the
  // folder its parts go into is.
  foreign_link(victim_folder, tmp / "mine_files");
  // A link in the middle of a path; the file named behind it does not exist.
  foreign_link(victim_folder, tmp / "via");
  const std::string menu = (Display() / "MAIN10.ANS").string();
  // `named` is the path the message must show. It equals the argument except for mine.html, where
  // the gallery's folder is refused instead.
  const struct {
    std::vector<std::string> args;
    std::string named;
  } kCases[] = {
      {.args = {"--html", (tmp / "gallery.html").string(), menu}, .named = (tmp / "gallery.html").string()},
      {.args = {"--html", (tmp / "mine.html").string(), menu}, .named = (tmp / "mine_files").string()},
      {.args = {"--sheet", (tmp / "sheet.png").string(), menu}, .named = (tmp / "sheet.png").string()},
      {.args = {"--png", (tmp / "pages").string(), menu}, .named = (tmp / "pages").string()},
      {.args = {"--utf8", (tmp / "copies").string(), menu}, .named = (tmp / "copies").string()},
      {.args = {"--sheet", (tmp / "via" / "sheet.png").string(), menu}, .named = (tmp / "via" / "sheet.png").string()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args[1]);
    const test::ProcessResult run = Run(c.args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "talovex-preview: cannot write " + c.named +
                           ": its path holds a symbolic link in a sticky folder that anyone may write into, owned by "
                           "another user: it is not followed (as the kernel's fs.protected_symlinks refuses it); "
                           "remove the link or write somewhere else (error 13)\n");
    EXPECT_EQ(test::ReadFile(victim), "the sysop's own file");
    // Checked after every case, so a write through a link is pinned to the run that made it.
    EXPECT_TRUE(fs::is_empty(victim_folder));
  }
  // Made by root, who also runs the program, so this link is followed. It has to come last, since
  // it overwrites the victim that the cases above compare.
  fs::create_symlink(victim, tmp / "own.png");
  const test::ProcessResult own = Run({"--sheet", (tmp / "own.png").string(), menu});
  EXPECT_EQ(own.exit_code, 0) << own.err;
  EXPECT_GT(test::DecodePng(test::ReadFile(victim)).height, 0);
}

// A sheet higher than PNG readers take (libpng's default bound, 1,000,000
// rows) is refused in one line before anything is written: an old sheet
// stays as it was.
TEST_F(PreviewOutputs, ASheetTooTallForPngReadersIsRefused) {
  test::TempDir out;
  std::string pages = "\x1b[1;1Hpage";
  // Each @MORE@ starts another page, so 6942 of them make 6943 pages. Three a row take 2315 rows
  // of 27 text lines, plus one frame line: 62506 * 16 = 1000096 pixels. One page fewer fills 2314
  // rows and gives 999664, just within the bound.
  for (int i = 0; i < 6942; ++i) pages += "@MORE@\x1b[1;1Hpage";
  test::WriteFile(out / "MANY.ANS", pages);
  test::WriteFile(out / "sheet.png", "old");
  const test::ProcessResult run = Run({"--sheet", (out / "sheet.png").string(), (out / "MANY.ANS").string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "talovex-preview: cannot write " + (out / "sheet.png").string() +
                         ": the sheet of 6943 pages would be 1000096 pixels high, more than the 1000000 that PNG "
                         "readers take; give fewer files (at most 6942 pages), or use --html or --png (error 27)\n");
  EXPECT_EQ(test::ReadFile(out / "sheet.png"), "old");
  EXPECT_TRUE(HiddenFilesIn(out.path()).empty());
}

// An input that is no regular file is named by its type, as talovex names
// it, by every kind of output; none waits on the FIFO.
TEST_F(PreviewOutputs, AFifoOrDeviceInputIsNamedByItsType) {
  test::TempDir out;
  const fs::path fifo = out / "FIFO.ANS";
  // Nothing ever opens this FIFO for writing, so a program that opened it to read in the ordinary
  // way would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    fs::path input;
    std::string kind;
  } kInputs[] = {{.input = fifo, .kind = "a FIFO"}, {.input = "/dev/zero", .kind = "a character device"}};
  for (const auto& input : kInputs) {
    for (const std::vector<std::string>& outputs :
         std::vector<std::vector<std::string>>{{},
                                               {"--png", (out / "png").string()},
                                               {"--html", (out / "g.html").string()},
                                               {"--sheet", (out / "s.png").string()}}) {
      std::vector<std::string> args = outputs;
      args.push_back(input.input.string());
      const test::ProcessResult run = Run(args);
      // With no output option the list holds only the input, so the trace then shows the input's
      // name.
      SCOPED_TRACE(args.front());
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_NE(run.err.find("talovex-preview: cannot read " + input.input.string() + ": " + input.kind +
                             ", not a regular file\n"),
                std::string::npos)
          << run.err;
    }
  }
}

// Starts the program and returns at once; the caller has to reap the child with waitpid.
// posix_spawn does not search PATH, so the first argument must be a path to the binary.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& cwd) {
  std::vector<char*> argv;
  // posix_spawn wants non-const pointers. They point into the caller's strings, which outlive the
  // call.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Lets the caller pass relative output names: they land in `cwd`, not in the test's own folder.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

TEST_F(PreviewOutputs, ASignalLeavesNoTemporaryFile) {
  struct Ending {
    int signal_number;
    int exit_code;
  };
  // Ctrl-C as the pager's end; the others as 128 + the signal.
  const std::vector<Ending> endings = {{SIGTERM, 128 + SIGTERM}, {SIGINT, 128 + SIGINT}, {SIGHUP, 128 + SIGHUP}};
  const std::vector<std::vector<std::string>> outputs = {
      {"--png", "pictures"}, {"--html", "gallery.html"}, {"--sheet", "sheet.png"}, {"--utf8", "utf8"}};
  test::TempDir out;
  const auto arguments = [&](int run) {
    std::vector<std::string> args = {TALOVEX_PREVIEW_BINARY};
    const auto& output = outputs[static_cast<std::size_t>(run / 3) % outputs.size()];
    args.insert(args.end(), output.begin(), output.end());
    args.push_back(Display().string());
    return args;
  };
  // How long a whole run of each output takes on this machine, so that the
  // signals fall inside the runs however fast or slow the machine is: the
  // shortest of three, as a busy machine makes one run slow now and then.
  std::vector<std::chrono::microseconds> whole;
  for (std::size_t kind = 0; kind < outputs.size(); ++kind) {
    auto shortest = std::chrono::microseconds::max();
    for (int run = 0; run < 3; ++run) {
      const auto start = std::chrono::steady_clock::now();
      int status = 0;
      const pid_t pid = Spawn(arguments(static_cast<int>(kind) * 3), out.path());
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      shortest = std::min(
          shortest, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
    }
    whole.push_back(shortest);
  }
  int stopped = 0;
  for (int run = 0; run < 48; ++run) {
    const Ending& ending = endings[static_cast<std::size_t>(run) % endings.size()];
    const pid_t pid = Spawn(arguments(run), out.path());
    // Spread over the first nine tenths of the run, where the files are made.
    const std::size_t kind = static_cast<std::size_t>(run / 3) % outputs.size();
    const int nth = run / 12 * 3 + run % 3;  // of the twelve runs of this output
    std::this_thread::sleep_for(whole[kind] * 9 * nth / (10 * 12));
    ::kill(pid, ending.signal_number);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Before its handlers are set (nothing is written yet) the signal ends it.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    EXPECT_TRUE(code == ending.exit_code || code == 0) << "run " << run << " exit " << code;
    if (code != 0) ++stopped;
    const std::vector<std::string> left = HiddenFilesIn(out.path());
    ASSERT_TRUE(left.empty()) << "run " << run << " left " << left.front();
  }
  // Most runs were stopped on their way, not after their end.
  EXPECT_GT(stopped, 24) << "of 48";
}

TEST_F(PreviewOutputs, NamesWithControlBytesAreShownEscaped) {
  test::TempDir out;
  // ESC ] 0 ; text BEL is the sequence that sets a terminal's title, so printing this name raw
  // would act on the terminal.
  const std::string name = "MAIN\x1b]0;owned\x07.ANS";
  fs::copy_file(Display() / "MAIN10.ANS", out / name);
  const test::ProcessResult text = Run({(out / name).string()});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("MAIN\\x1B]0;owned\\x07.ANS page 1 of "), std::string::npos);
  // Only ESC ] is looked for, as the pages' own colour sequences begin with ESC [.
  EXPECT_EQ(text.out.find("\x1b]"), std::string::npos);

  const test::ProcessResult html = Run({"--html", (out / "g.html").string(), (out / name).string()});
  ASSERT_EQ(html.exit_code, 0) << html.err;
  std::string documents = test::ReadFile(out / "g.html");
  // Only the documents are joined; a PNG may well hold the bytes 0x1B and 0x07 in its data.
  for (const auto& entry : fs::directory_iterator(out / "g_files"))
    if (entry.path().extension() == ".html") documents += test::ReadFile(entry.path());
  EXPECT_NE(documents.find("MAIN\\x1B]0;owned\\x07.ANS"), std::string::npos);
  EXPECT_EQ(documents.find('\x1b'), std::string::npos);
  EXPECT_EQ(documents.find('\x07'), std::string::npos);

  const test::ProcessResult missing = Run({"--png", (out / "p").string(), (out / "NO\x1b[2J.ANS").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("NO\\x1B[2J.ANS: No such file or directory"), std::string::npos) << missing.err;
}

TEST_F(PreviewOutputs, ProgressOnATerminalAndNowhereElse) {
  test::TempDir out;
  test::PtySession session({TALOVEX_PREVIEW_BINARY, "--png", (out / "a").string(), Display().string()},
                           {.cwd = out.path()});
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.exit_code(), 0);
  // The line was drawn, and cleared at the end.
  const std::size_t pages = FilesIn(out / "a").size();
  EXPECT_NE(session.output().find(" of " + std::to_string(pages) + " pages, "), std::string::npos)
      << test::Visible(session.output());
  EXPECT_NE(session.output().find(" pages/s"), std::string::npos);
  // Back to the first column, then erase to the line's end.
  EXPECT_TRUE(session.output().ends_with("\r\x1b[K")) << test::Visible(session.output());
  EXPECT_EQ(session.Row(1), "");

  // The same work with stderr captured instead of on a terminal must print nothing there.
  const test::ProcessResult quiet = Run({"--png", (out / "b").string(), Display().string()});
  EXPECT_EQ(quiet.exit_code, 0);
  EXPECT_EQ(quiet.err, "");
}

// Levels whose text sorts otherwise than their numbers: the gallery lists
// the files and the level views by number.
TEST(GalleryOrder, LevelsGoByNumberNotByText) {
  test::TempDir board;
  test::WriteSmallBbs(board.path());
  // The empty line is level 0, among the others by its number.
  test::WriteFile(board / "TALOVEX.CFG", "bbs\\\r\nTest BBS\r\n100\r\n9\r\n\r\n20\r\n");
  const test::ProcessResult built = test::RunBinary({test::TalovexBinary(), "/r"}, {.cwd = board.path()});
  ASSERT_EQ(built.exit_code, 0) << built.err;
  const test::ProcessResult made =
      test::RunBinary({TALOVEX_PREVIEW_BINARY, "--html", (board / "g.html").string()}, {.cwd = board.path()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string front = test::ReadFile(board / "g.html");
  const auto in_order = [&front](const std::vector<std::string>& texts) {
    std::size_t at = 0;
    for (const std::string& text : texts)
      if ((at = front.find(text, at)) == std::string::npos) return false;
    return true;
  };
  EXPECT_TRUE(in_order({"data-file=\"MAIN9.ANS\"", "data-file=\"MAIN20.ANS\"", "data-file=\"MAIN100.ANS\""}));
  EXPECT_TRUE(
      in_order({"g_files/level-0.html", "g_files/level-9.html", "g_files/level-20.html", "g_files/level-100.html"}));
}

TEST_F(PreviewOutputs, ABigGalleryOpensInARealBrowser) {
  const std::string chromium = test::FindChromium();
  if (chromium.empty())
    TALOVEX_MISSING_TOOL() << "chromium is not installed (apt-get install chromium, or set TALOVEX_CHROMIUM)";
  test::TempDir board;
  BuildBoard(board.path(), 40, 2000);
  test::TempDir out;
  const test::ProcessResult made =
      Run({"--html", (out / "gallery.html").string(), (board / "bbs" / "DISPLAY").string()}, board.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // The board's templates, beside its TALOVEX.CFG, each with its picture.
  const std::string front = test::ReadFile(out / "gallery.html");
  for (const std::string style : {"1", "2", "3", "4"}) {
    EXPECT_NE(front.find("<article class=\"template\" id=\"template-" + style + "\""), std::string::npos);
    EXPECT_EQ(test::DecodePng(test::ReadFile(out / "gallery_files" / ("MENU" + style + "-layout.png"))).width, 640);
  }
  // The front page and the last part of the longest view, as a browser
  // opens them: loaded, every picture it asks for there, no error.
  std::vector<fs::path> second_parts;
  for (const auto& entry : fs::directory_iterator(out / "gallery_files"))
    if (entry.path().filename().string().ends_with("-2.html")) second_parts.push_back(entry.path());
  ASSERT_FALSE(second_parts.empty());
  for (const fs::path& document : {out / "gallery.html", second_parts.front()}) {
    const test::ProcessResult dom =
        test::RunChromium(chromium, out / ("profile-" + document.stem().string()),
                          {"--virtual-time-budget=20000", "--dump-dom", "file://" + document.string()});
    ASSERT_EQ(dom.exit_code, 0) << dom.err;
    EXPECT_NE(dom.out.find("data-errors=\"0\""), std::string::npos) << document << "\n" << dom.out.substr(0, 1500);
  }
}

}  // namespace
}  // namespace talovex
