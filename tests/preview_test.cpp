// talovex-preview end to end: the real binary on display files that the real
// talovex wrote, pictures read back with libpng, the gallery in a real
// browser and the pager on a real pseudo-terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dos/read_only_file.hpp"
#include "emu/colour.hpp"
#include "emu/cp437.hpp"
#include "emu/utf8_copy.hpp"
#include "menus/style_layout.hpp"
#include "pages/display_pages.hpp"
#include "picture/page_picture.hpp"
#include "support/chromium.hpp"
#include "support/missing_tool.hpp"
#include "support/png_pixels.hpp"
#include "support/pty_session.hpp"
#include "support/small_bbs.hpp"
#include "support/test_support.hpp"
#include "support/two_page_board.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

using test::kVga;

// Peak memory of a whole check, in kilobytes; the sanitizers' shadow and
// quarantine take more of their own.
constexpr long kCheckMemoryLimitKb = (test::kAddressSanitizer ? 256 : 64) * 1024;

// A small BBS whose Main menu needs two pages in every style, built by the
// real talovex /r.
class Preview : public test::TwoPageBoardTest {
 protected:
  static fs::path Display() { return Dir() / "bbs" / "DISPLAY"; }

  static std::vector<fs::path> DisplayFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(Display())) files.push_back(entry.path());
    std::ranges::sort(files);
    return files;
  }

  static std::size_t PageCount(const fs::path& file) { return SplitPages(test::ReadFile(file)).size(); }

  static test::ProcessResult Run(std::vector<std::string> args, const fs::path& cwd = {}) {
    args.insert(args.begin(), TALOVEX_PREVIEW_BINARY);
    return test::RunBinary(args, {.cwd = cwd.empty() ? Dir() : cwd});
  }
};

TEST_F(Preview, HelpVersionAndUsageErrors) {
  const test::ProcessResult help = Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: talovex-preview [OPTION]... [FILE|DIR]...\n")) << help.out;
  for (const char* usage : {"--check [--strict] [--quiet] [DIR]\n", "[--baud N] [--idle SECONDS]\n",
                            "--watch [--serve [ADDR:]PORT]\n", "\n  -q, --quiet    with --check"})
    EXPECT_NE(help.out.find(usage), std::string::npos) << usage;
  EXPECT_EQ(help.err, "");
  const test::ProcessResult version = Run({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "talovex-preview 1.0\n");

  struct Wrong {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Wrong& wrong : std::vector<Wrong>{
           {{"--bogus"}, "unrecognized option '--bogus'"},
           {{"--png"}, "option '--png' requires an argument"},
           {{"--html="}, "option '--html' requires a non-empty argument"},
           {{"--help=x"}, "option '--help' doesn't allow an argument"},
           {{"--check="}, "option '--check' requires a non-empty argument"},
           {{"--check", ".", "MAIN10.ANS"}, "--check takes only its folder"},
           {{"--check", "--png", "out"}, "--check takes only its folder"},
           {{"-j", "0", "--png", "out"}, "invalid number of jobs '0'"},
           {{"--jobs=x", "--png", "out"}, "invalid number of jobs 'x'"},
           {{"-j"}, "option '-j' requires an argument"},
           {{"--check", "--layout"}, "--check takes only its folder"},
           {{"--layout", "--html", "x.html"}, "--layout combines only with --png"},
           {{"--layout=1"}, "option '--layout' doesn't allow an argument"},
           {{"--layout", "--png", "one.png"}, "--png FILE takes the layout of one template"},
           {{"--layout", "MENUS.ANS"}, "--layout takes templates named MENU1.ANS to MENU4.ANS, not 'MENUS.ANS'"},
           {{"-q"}, "--quiet goes with --check"},
           {{"--quiet=x", "--check"}, "option '--quiet' doesn't allow an argument"},
           // Of the combinations refused, the first rule broken is said.
           {{"--baud", "2400", "--strict"}, "--baud and --idle are for --serve"},
       }) {
    const test::ProcessResult run = Run(wrong.args);
    EXPECT_EQ(run.exit_code, 2) << wrong.message;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("talovex-preview: " + wrong.message)) << run.err;
    EXPECT_NE(run.err.find("Try 'talovex-preview --help'"), std::string::npos);
  }
  // Without files and without a configuration to find them.
  test::TempDir empty;
  const test::ProcessResult nothing = Run({"--png", "out"}, empty.path());
  EXPECT_EQ(nothing.exit_code, 2);
  EXPECT_NE(nothing.err.find("no TALOVEX.CFG"), std::string::npos) << nothing.err;
}

TEST_F(Preview, MissingFileIsReportedAndTheOthersAreDone) {
  test::TempDir out;
  const test::ProcessResult run = Run({"--png", out.path().string(), "NONE.ANS", (Display() / "MAIN10.ANS").string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "talovex-preview: NONE.ANS: No such file or directory\n");
  EXPECT_TRUE(fs::exists(out / "MAIN10-1.png"));
  EXPECT_TRUE(fs::exists(out / "MAIN10-2.png"));
}

TEST_F(Preview, OnePictureOfEveryPageAsTheScreenShowsIt) {
  test::TempDir out;
  // Without operands: the DISPLAY directory of ./TALOVEX.CFG.
  const test::ProcessResult run = Run({"--png", (out / "pictures").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::size_t pages = 0;
  for (const fs::path& file : DisplayFiles()) pages += PageCount(file);
  EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(out / "pictures"), fs::directory_iterator())),
            pages);
  EXPECT_EQ(PageCount(Display() / "MAIN10.ANS"), 2u);

  // Every blank cell in its background and every full block in its
  // foreground, against the emulated screen of the same page.
  const std::vector<Screen> main = PaintPages(SplitPages(test::ReadFile(Display() / "MAIN10.ANS")));
  for (std::size_t page = 0; page < 2; ++page) {
    const test::Pixels pixels =
        test::DecodePng(test::ReadFile(out / "pictures" / ("MAIN10-" + std::to_string(page + 1) + ".png")));
    ASSERT_EQ(pixels.width, 640);
    ASSERT_EQ(pixels.height, 400);
    int checked = 0;
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kColumns; ++col) {
        const Cell cell = main[page].At(col, row);
        if (cell.ch != ' ' && cell.ch != 0xDB) continue;
        const std::uint32_t want = kVga[cell.ch == ' ' ? (cell.attr >> 4) & 7 : cell.attr & 15];
        for (int y = 0; y < kCellHeight; y += 5)
          for (int x = 0; x < kCellWidth; x += 3)
            ASSERT_EQ(pixels.At(col * kCellWidth + x, row * kCellHeight + y), want)
                << "column " << col << " row " << row;
        ++checked;
      }
    }
    EXPECT_GT(checked, 1500);
  }
  // The template's bar: the page's rows stand one row lower on the caller's
  // screen, behind the line end of each row's positioning sequence.
  const test::Pixels first = test::DecodePng(test::ReadFile(out / "pictures" / "MAIN10-1.png"));
  EXPECT_EQ(first.At(4, kCellHeight + 4), kVga[1]);
  EXPECT_EQ(first.At(4, 4), kVga[0]);
}

TEST_F(Preview, SheetHoldsEveryPageThreeARow) {
  test::TempDir out;
  const fs::path sheet = out / "sheet.png";
  const test::ProcessResult run =
      Run({"--sheet", sheet.string(), (Display() / "MAIN10.ANS").string(), (Display() / "FILE10.ANS").string(),
           (Display() / "MSG10.ANS").string(), (Display() / "DIRS10.ANS").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Five pages: two lines of a caption, 25 rows and a frame row, under the
  // frame's top row; three pages and four frame columns across.
  const test::Pixels pixels = test::DecodePng(test::ReadFile(sheet));
  EXPECT_EQ(pixels.width, (3 * 80 + 4) * kCellWidth);
  EXPECT_EQ(pixels.height, (1 + 2 * 27) * kCellHeight);
  // The frame in dark grey, a caption in light grey, and the first page's
  // template bar in blue on its caller's second row.
  EXPECT_EQ(pixels.At(2, 2), kVga[8]);
  EXPECT_EQ(pixels.At(1 * kCellWidth + 2, 1 * kCellHeight + 2), kVga[7]);
  EXPECT_EQ(pixels.At(1 * kCellWidth + 4, 3 * kCellHeight + 4), kVga[1]);
}

TEST_F(Preview, Utf8CopiesKeepTheSequences) {
  test::TempDir out;
  const test::ProcessResult run = Run({"--utf8", out.path().string(), Display().string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const fs::path& file : DisplayFiles()) {
    const fs::path copy = out / (file.stem().string() + ".utf8ans");
    ASSERT_TRUE(fs::exists(copy)) << copy;
    const std::string bytes = test::ReadFile(copy);
    EXPECT_EQ(bytes, Utf8Copy(test::ReadFile(file)));
    // The template's full blocks, in UTF-8, after the same colour sequence.
    EXPECT_NE(bytes.find("\x1b[0;34;40m\u2588\u2588\u2588"), std::string::npos) << copy;
    EXPECT_EQ(bytes.find('\xDB'), std::string::npos);
  }
}

TEST_F(Preview, PagesAsTextWhenNotOnATerminal) {
  const test::ProcessResult run = Run({(Display() / "MAIN10.ANS").string(), (Display() / "FILE10.ANS").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::regex header("==> .*/(\\w+\\.ANS) page (\\d) of (\\d) <==");
  std::vector<std::string> headers;
  for (std::sregex_iterator it(run.out.begin(), run.out.end(), header), end; it != end; ++it)
    headers.push_back((*it)[1].str() + " " + (*it)[2].str() + "/" + (*it)[3].str());
  EXPECT_EQ(headers, (std::vector<std::string>{"MAIN10.ANS 1/2", "MAIN10.ANS 2/2", "FILE10.ANS 1/1"}));
  // 25 rows a page, the template's bar in blue blocks on the second.
  EXPECT_EQ(std::ranges::count(run.out, '\n'), 3 * 26);
  EXPECT_NE(run.out.find("\x1b[0;34;40m" + Cp437ToUtf8(std::string(80, '\xDB')) + "\x1b[0m\n"), std::string::npos);
}

// Through a pipe (into less -R) a folder's files come in the order the
// pager shows them: the menus as the BBS lists them, each by its levels.
TEST_F(Preview, PagesThroughAPipeInThePagersOrder) {
  const test::ProcessResult run = Run({Display().string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::regex header("==> .*/(\\w+)\\.ANS page 1 of \\d <==");
  std::vector<std::string> files;
  for (std::sregex_iterator it(run.out.begin(), run.out.end(), header), end; it != end; ++it)
    files.push_back((*it)[1].str());
  ASSERT_GE(files.size(), 3u) << run.out.substr(0, 400);
  EXPECT_EQ(std::vector<std::string>(files.begin(), files.begin() + 3),
            (std::vector<std::string>{"MAIN10", "MAIN20", "Door10"}));
}

// A page beside the gallery that opens it in a frame, as a sysop would: it
// follows every contents link, scrolls to each template's layout, opens the
// view of one level, searches with the browser's find (and tells on which
// row of the picture under it the text was found), and writes what it saw,
// one fact a line, into #results for --dump-dom.
constexpr std::string_view kGalleryProbe = R"(<html><body><pre id="results"></pre><script>
var out = [];
function found(frame, text) {
  if (!frame.contentWindow.find(text)) return 'not found';
  var range = frame.contentWindow.getSelection().getRangeAt(0);
  var picture = range.startContainer.parentElement.closest('.screen').querySelector('img');
  return 'row ' + Math.round((range.getBoundingClientRect().top - picture.getBoundingClientRect().top) / 16);
}
function open(url) {
  return new Promise(function (done) {
    var frame = document.createElement('iframe');
    frame.style.width = '1400px'; frame.style.height = '900px';
    frame.onload = function () { done(frame); };
    frame.src = url;
    document.body.appendChild(frame);
  });
}
(async function () {
  var front = await open('gallery.html');
  var doc = front.contentDocument;
  var links = Array.from(doc.querySelectorAll('#contents a'));
  var working = links.filter(function (a) {
    a.click();
    var target = doc.getElementById(a.getAttribute('href').slice(1));
    return target && front.contentWindow.location.hash === a.getAttribute('href');
  });
  out.push('contents ' + working.length + ' of ' + links.length);
  var layouts = Array.from(doc.querySelectorAll('#templates img'));
  var loaded = 0;
  for (var picture of layouts) {
    picture.scrollIntoView();
    if (!picture.complete)
      await new Promise(function (done) { picture.onload = picture.onerror = done; setTimeout(done, 10000); });
    if (picture.naturalWidth > 0) ++loaded;
  }
  out.push('templates ' + loaded + ' of ' + layouts.length + ' loaded');
  out.push('legend ' + found(front, LEGEND));
  out.push('front errors ' + doc.getElementById('status').dataset.errors);
  var view = Array.from(doc.querySelectorAll('a.view')).find(function (a) { return a.textContent === LEVEL; });
  var shown = await open(view.href);
  var seen = shown.contentDocument;
  out.push('files ' + Array.from(seen.querySelectorAll('article.display-file')).map(function (a) { return a.dataset.file; }).join(' '));
  out.push('find ' + found(shown, FIND) + ' ' + shown.contentWindow.find('no entry says this'));
  out.push('text ' + (seen.body.innerText.indexOf(FIND) >= 0));
  out.push('view errors ' + seen.getElementById('status').dataset.errors);
  document.getElementById('results').textContent = out.join('\n');
})();
</script></body></html>
)";

std::string ProbeGallery(const std::string& chromium, const fs::path& dir, std::string_view level,
                         std::string_view find, std::string_view legend) {
  const std::string probe = "<!DOCTYPE html>\n<script>var LEVEL = '" + std::string(level) + "', FIND = '" +
                            std::string(find) + "', LEGEND = '" + std::string(legend) + "';</script>\n" +
                            std::string(kGalleryProbe);
  test::WriteFile(dir / "probe.html", probe);
  const test::ProcessResult dom = test::RunChromium(chromium, dir / "profile-probe",
                                                    {"--allow-file-access-from-files", "--virtual-time-budget=20000",
                                                     "--dump-dom", "file://" + (dir / "probe.html").string()});
  EXPECT_EQ(dom.exit_code, 0) << dom.err;
  const std::size_t start = dom.out.find("<pre id=\"results\">");
  const std::size_t end = dom.out.find("</pre>", start);
  if (start == std::string::npos || end == std::string::npos) return dom.out;
  return dom.out.substr(start + 18, end - start - 18);
}

TEST_F(Preview, GalleryInARealBrowser) {
  const std::string chromium = test::FindChromium();
  if (chromium.empty())
    TALOVEX_MISSING_TOOL() << "chromium is not installed (apt-get install chromium, or set TALOVEX_CHROMIUM)";
  test::TempDir out;
  const fs::path html = out / "gallery.html";
  const test::ProcessResult made = Run({"--html", html.string(), "--utf8", (out / "utf8").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  std::size_t pages = 0;
  for (const fs::path& file : DisplayFiles()) pages += PageCount(file);
  const std::string front = test::ReadFile(html);
  EXPECT_NE(front.find(std::to_string(DisplayFiles().size()) + " display files, " + std::to_string(pages) + " pages"),
            std::string::npos);
  // Each file under its menu's name in the sysop's list, with its level
  // (the configuration's last for the kinds written once) and its links.
  EXPECT_NE(front.find("<h2>Main Menu</h2>"), std::string::npos);
  EXPECT_LT(front.find("<h2>Main Menu</h2>"), front.find("<h2>File Area Directory List</h2>"));
  // and the style it was drawn in (these templates carry no name of their own).
  EXPECT_TRUE(std::regex_search(front, std::regex(">MAIN10.ANS</a></h3>\n<p class=\"facts\">level 10 &middot; style "
                                                  "([1-4]) on MENU\\1\\.ANS &middot; 2 pages")));
  EXPECT_TRUE(std::regex_search(front, std::regex(">SYSOPALL.ANS</a></h3>\n<p class=\"facts\">level 20 &middot; style "
                                                  "([1-4]) on MENU\\1\\.ANS &middot; 1 page")));
  EXPECT_NE(front.find("\"gallery_files/display/MAIN10.utf8ans\">UTF-8 copy</a>"), std::string::npos);
  EXPECT_NE(front.find("\"gallery_files/display/MAIN10.ANS\">display file</a>"), std::string::npos);
  // Every page shows a picture beside the front page, a page the same as the
  // one before it that one's.
  std::size_t figures = 0;
  std::set<std::string> views;
  const std::regex picture(
      "<img loading=\"lazy\" decoding=\"async\" width=\"640\" height=\"400\" alt=\"[^\"]*\" src=\"([^\"]+)\"");
  for (const auto& entry : fs::directory_iterator(out / "gallery_files")) {
    if (entry.path().extension() != ".html") continue;
    views.insert(entry.path().filename().string());
    const std::string view = test::ReadFile(entry.path());
    for (std::sregex_iterator it(view.begin(), view.end(), picture), end; it != end; ++it, ++figures)
      EXPECT_EQ(test::DecodePng(test::ReadFile(out / "gallery_files" / (*it)[1].str())).width, 640) << (*it)[1];
  }
  // Each page in the view of every level that sees it: at least once.
  EXPECT_GE(figures, pages);
  // The level views are named by the level's number; beside them, who sees
  // which entry.
  EXPECT_EQ(views, (std::set<std::string>{"access.html", "level-10.html", "level-20.html"}));
  // The templates beside TALOVEX.CFG, each linked to its copy in the folder.
  const std::regex template_link(
      "<article class=\"template\" id=\"template-(\\d)\" data-file=\"(MENU\\d\\.ANS)\">\n"
      "<h3>[^<]*</h3>\n<p class=\"facts\"><a class=\"template-file\" href=\"([^\"]+)\">");
  std::string templates;
  for (std::sregex_iterator it(front.begin(), front.end(), template_link), end; it != end; ++it) {
    templates += (*it)[1].str() + ":" + (*it)[2].str() + " ";
    EXPECT_EQ(test::ReadFile(out / (*it)[3].str()), test::ReadFile(Dir() / (*it)[2].str())) << (*it)[3];
  }
  EXPECT_EQ(templates, "1:MENU1.ANS 2:MENU2.ANS 3:MENU3.ANS 4:MENU4.ANS ");

  // The row of the picture that shows "Entry 27" (the text over a picture
  // stands where the picture shows it).
  int entry_row = -1;
  for (const Screen& page : PaintPages(SplitPages(test::ReadFile(Display() / "MAIN10.ANS"))))
    for (int row = 0; row < kRows; ++row)
      if (page.RowText(row).find("Entry 27") != std::string::npos) entry_row = row;
  ASSERT_GT(entry_row, 0);
  const std::string seen =
      ProbeGallery(chromium, out.path(), "What a level-10 caller sees", "Entry 27", "MENU3.ANS, style 3: where");
  EXPECT_NE(seen.find("contents 12 of 12\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("templates 4 of 4 loaded\n"), std::string::npos) << seen;
  // The legend's first line, below the 25 rows of the screen and a blank one.
  EXPECT_NE(seen.find("legend row 26\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("front errors 0\n"), std::string::npos) << seen;
  // A level-10 caller's menus in the BBS's order, the kinds written once among them.
  EXPECT_NE(seen.find("files MAIN10.ANS Door10.ANS DoorBull.ANS SYSOPALL.ANS FILE10.ANS Bulletin.ANS MESS10.ANS "
                      "Quest10.ANS MSG10.ANS DIRS10.ANS\n"),
            std::string::npos)
      << seen;
  EXPECT_NE(seen.find("find row " + std::to_string(entry_row) + " false\ntext true\nview errors 0"), std::string::npos)
      << seen;

  const fs::path shot = out / "view.png";
  const test::ProcessResult screenshot =
      test::RunChromium(chromium, out / "profile-shot",
                        {"--window-size=1400,1000", "--screenshot=" + shot.string(),
                         "file://" + (out / "gallery_files" / "level-10.html").string()});
  ASSERT_EQ(screenshot.exit_code, 0) << screenshot.err;
  const test::Pixels pixels = test::DecodePng(test::ReadFile(shot));
  EXPECT_EQ(pixels.width, 1400);
  // The first page's template bar shows up in the screenshot in its blue.
  std::set<std::uint32_t> colours;
  for (int y = 0; y < pixels.height; y += 2)
    for (int x = 0; x < pixels.width; x += 2) colours.insert(pixels.At(x, y));
  EXPECT_TRUE(colours.contains(kVga[1]));
}

// The access view: each menu's entries against the levels, in numeric order
// with the empty level line as level 0, the level that first sees an entry
// marked, and the level views named by number.
TEST(GalleryAccess, ShowsWhoSeesWhichEntryAndWhatEachLevelGains) {
  const std::string chromium = test::FindChromium();
  if (chromium.empty())
    TALOVEX_MISSING_TOOL() << "chromium is not installed (apt-get install chromium, or set TALOVEX_CHROMIUM)";
  test::TempDir board;
  test::WriteSmallBbs(board.path());
  test::WriteFile(board / "TALOVEX.CFG", "bbs\\\r\nTest BBS\r\n20\r\n\r\n10\r\n");
  test::WriteFile(board / "bbs" / "NWORK" / "MAIN.MNU",
                  "Main menu\r\nA,Anyone,0\r\nB,Basic,10\r\nC,Callers of twenty,20\r\nD,Deeper,30\r\n");
  const test::ProcessResult built = test::RunBinary({test::TalovexBinary(), "/r"}, {.cwd = board.path()});
  ASSERT_EQ(built.exit_code, 0) << built.err;
  const test::ProcessResult made =
      test::RunBinary({TALOVEX_PREVIEW_BINARY, "--html", (board / "g.html").string()}, {.cwd = board.path()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  for (const char* view : {"level-0.html", "level-10.html", "level-20.html", "access.html"})
    EXPECT_TRUE(fs::exists(board / "g_files" / view)) << view;
  EXPECT_NE(test::ReadFile(board / "g.html").find("g_files/access.html\">Who sees which entry</a>"), std::string::npos);

  const test::ProcessResult dom = test::RunChromium(
      chromium, board / "profile", {"--dump-dom", "file://" + (board / "g_files" / "access.html").string()});
  ASSERT_EQ(dom.exit_code, 0) << dom.err;
  const std::size_t main = dom.out.find("<section class=\"menu-access\" data-menu=\"Main Menu\">");
  ASSERT_NE(main, std::string::npos) << dom.out.substr(0, 2000);
  const std::string section = dom.out.substr(main, dom.out.find("</section>", main) - main);
  EXPECT_NE(section.find("<th>level 0</th><th>level 10</th><th>level 20</th>"), std::string::npos) << section;
  // Per entry: what levels 0, 10 and 20 see of it (. none, o seen, + new there).
  const auto marks = [&section](std::string_view entry) {
    const std::size_t row = section.find(std::string(entry) + "</th>");
    if (row == std::string::npos) return std::string("missing");
    std::string shown;
    const std::string tail = section.substr(row, section.find("</tr>", row) - row);
    const std::regex cell("<td class=\"(unseen|seen|seen gained)\"");
    for (std::sregex_iterator it(tail.begin(), tail.end(), cell), end; it != end; ++it)
      shown += (*it)[1] == "unseen" ? '.' : (*it)[1] == "seen" ? 'o' : '+';
    return shown;
  };
  EXPECT_EQ(marks("[A] Anyone"), "ooo");
  EXPECT_EQ(marks("[B] Basic"), ".+o");
  EXPECT_EQ(marks("[C] Callers of twenty"), "..+");
  EXPECT_EQ(marks("[D] Deeper"), "...");
  EXPECT_NE(section.find("<td></td><td>+1</td><td>+1</td></tr>"), std::string::npos) << section;
}

// Art where the entries write: the check's finding marks every page drawn on
// that template, with an outline of the cells (a row lower, as the caller
// sees them) and the finding's text.
TEST(GalleryMarks, PagesWhoseTemplateTheCheckFaultsCarryItsFinding) {
  const std::string chromium = test::FindChromium();
  if (chromium.empty())
    TALOVEX_MISSING_TOOL() << "chromium is not installed (apt-get install chromium, or set TALOVEX_CHROMIUM)";
  test::TempDir board;
  test::WriteSmallBbs(board.path());
  for (LayoutStyle style = 1; style <= 4; ++style) {
    const StyleLayout layout = LookupStyleLayout(MenuKind::Main, style);
    // A glyph in the description of the second row's entry.
    test::WriteFile(board / TemplateName(style), test::SmallTemplate(style) + "\x1b[" +
                                                     std::to_string(layout.FirstRow + 1) + ";" +
                                                     std::to_string(layout.LeftColumn + 5) + "H\x1b[0;1;33;" +
                                                     std::string(BackgroundParameter(layout.TextBg)) + "m*\x1b[0m");
  }
  const test::ProcessResult built = test::RunBinary({test::TalovexBinary(), "/r"}, {.cwd = board.path()});
  ASSERT_EQ(built.exit_code, 0) << built.err;
  const test::ProcessResult made =
      test::RunBinary({TALOVEX_PREVIEW_BINARY, "--html", (board / "g.html").string()}, {.cwd = board.path()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string front = test::ReadFile(board / "g.html");
  EXPECT_NE(front.find("<article class=\"display-file card marked\" data-file=\"MAIN10.ANS\""), std::string::npos);

  const test::ProcessResult dom = test::RunChromium(
      chromium, board / "profile", {"--dump-dom", "file://" + (board / "g_files" / "level-10.html").string()});
  ASSERT_EQ(dom.exit_code, 0) << dom.err;
  const std::size_t main = dom.out.find("data-file=\"MAIN10.ANS\"");
  ASSERT_NE(main, std::string::npos);
  const std::string article = dom.out.substr(main, dom.out.find("</article>", main) - main);
  const std::smatch style_named = [&] {
    std::smatch m;
    std::regex_search(article, m, std::regex("style ([1-4]) on MENU"));
    return m;
  }();
  ASSERT_FALSE(style_named.empty()) << article.substr(0, 600);
  const StyleLayout layout = LookupStyleLayout(MenuKind::Main, static_cast<LayoutStyle>(std::stoi(style_named[1])));
  const std::string row = std::to_string(layout.FirstRow + 2);
  const std::string col = std::to_string(layout.LeftColumn + 5);
  EXPECT_NE(article.find("<div class=\"mark\" data-cells=\"" + row + "," + col + "," + row + "," + col + "\""),
            std::string::npos)
      << article.substr(0, 2000);
  EXPECT_NE(article.find(" rows " + row + "-" + row + ", columns " + col + "-" + col + " (as a caller sees them)"),
            std::string::npos);
  EXPECT_NE(article.find("overwrite the art here only in part"), std::string::npos);
}

// The templates' part of the gallery: the templates beside TALOVEX.CFG in
// any letter case, in a gallery of that board's DISPLAY; without them, the
// same front page without the part.
TEST_F(Preview, GalleryShowsTheTemplatesThatAreThere) {
  test::TempDir board;
  fs::copy(Dir(), board.path(), fs::copy_options::recursive);
  for (const char* gone : {"MENU1.ANS", "MENU3.ANS", "MENU4.ANS"}) fs::remove(board / gone);
  fs::rename(board / "MENU2.ANS", board / "menu2.ans");
  const auto gallery = [&](std::vector<std::string> files) {
    fs::remove_all(board / "gallery_files");
    files.insert(files.begin(), {"--html", "gallery.html"});
    const test::ProcessResult made = Run(files, board.path());
    EXPECT_EQ(made.exit_code, 0) << made.err;
    std::vector<std::string> layouts;
    for (const auto& entry : fs::directory_iterator(board / "gallery_files"))
      if (entry.path().filename().string().ends_with("-layout.png")) layouts.push_back(entry.path().filename());
    return std::make_pair(test::ReadFile(board / "gallery.html"), layouts);
  };
  const auto [with, layouts] = gallery({});
  EXPECT_EQ(layouts, std::vector<std::string>{"menu2-layout.png"});
  const std::size_t entry = with.find("<li><a href=\"#templates\">Templates</a> (1 file)</li>\n");
  const std::size_t part = with.find("<section id=\"templates\">");
  ASSERT_NE(entry, std::string::npos);
  ASSERT_NE(part, std::string::npos);
  EXPECT_NE(with.find("data-file=\"menu2.ans\">\n<h3>menu2.ans, style 2</h3>", part), std::string::npos);
  std::string without_part = with;
  without_part.erase(part, without_part.find("</section>\n", part) + 11 - part);
  without_part.erase(entry, without_part.find('\n', entry) + 1 - entry);

  // Files that are not the board's DISPLAY: no templates, though they are here.
  const auto [elsewhere, none_elsewhere] = gallery({(Display() / "MAIN10.ANS").string()});
  EXPECT_EQ(elsewhere.find("emplates"), std::string::npos);
  EXPECT_TRUE(none_elsewhere.empty());

  fs::remove(board / "menu2.ans");
  const auto [without, none] = gallery({});
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(without, without_part);
}

// The findings go to standard output, the count to standard error; only an
// error shuts the gate, and --strict counts the warnings too.
TEST_F(Preview, CheckFindsProblemsAndSaysWhere) {
  const test::ProcessResult clean = Run({"--check"});
  EXPECT_EQ(clean.exit_code, 0) << clean.out;
  EXPECT_EQ(clean.out, "");
  EXPECT_EQ(clean.err, "talovex-preview: no problems found in " + Dir().string() + "\n");

  test::TempDir copy;
  fs::copy(Dir(), copy.path(), fs::copy_options::recursive);
  test::WriteFile(copy / "bbs" / "NWORK" / "Files.MNU", "Files\r\nD,Download,10 \r\n");
  const test::ProcessResult found = Run({"--check", copy.path().string()});
  EXPECT_EQ(found.exit_code, 1);
  EXPECT_EQ(found.out,
            "bbs/NWORK/Files.MNU:2: error: the level \"10 \" ends in a space, so it is no number: it reads as 0 "
            "and the entry shows to every caller; write the level as a plain number, as in 10\n");
  EXPECT_EQ(found.err, "talovex-preview: 1 error and 0 warnings found in " + copy.path().string() + "\n");
}

// The templates' layouts: in the pager (the layout, the template alone, the
// legend), as text through a pipe, and as pictures.
TEST_F(Preview, LayoutInThePagerAsTextAndAsPictures) {
  {
    test::PtySession session({TALOVEX_PREVIEW_BINARY, "--layout"}, {.cwd = Dir()});
    ASSERT_TRUE(session.WaitForText("MENU1.ANS  page 1/3  file 1/4"));
    EXPECT_TRUE(session.Shows("CONFERENCE LIST MENU : Test BBS"));
    EXPECT_TRUE(session.Shows("[K]"));
    session.Send(" ");
    ASSERT_TRUE(session.WaitForText("MENU1.ANS  page 2/3"));
    EXPECT_FALSE(session.Shows("CONFERENCE LIST MENU"));
    session.Send(" ");
    ASSERT_TRUE(session.WaitForText("MENU1.ANS, style 1: where its pages write"));
    session.Send("n");
    ASSERT_TRUE(session.WaitForText("MENU2.ANS  page 1/3  file 2/4"));
    session.Send("q");
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.exit_code(), 0);
    EXPECT_TRUE(session.TerminalRestored());
  }
  const test::ProcessResult text = Run({"--layout", "MENU3.ANS"});
  EXPECT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("==> MENU3.ANS page 1 of 3 <=="), std::string::npos);
  EXPECT_NE(text.out.find("Status line: row 24"), std::string::npos) << text.out;

  test::TempDir out;
  const test::ProcessResult one = Run({"--layout", "--png", (out / "steel.png").string(), "MENU3.ANS"});
  ASSERT_EQ(one.exit_code, 0) << one.err;
  const test::Pixels picture = test::DecodePng(test::ReadFile(out / "steel.png"));
  EXPECT_EQ(picture.width, 640);
  EXPECT_GT(picture.height, 400);
  // Style 3's title row: its light grey bar under the title.
  EXPECT_EQ(picture.At(12 * kCellWidth - 4, 2 * kCellHeight + 1), kVga[7]);
  const test::ProcessResult all = Run({"--layout", "--png", (out / "layouts").string()});
  ASSERT_EQ(all.exit_code, 0) << all.err;
  for (const int style : kAllLayoutStyles)
    EXPECT_TRUE(fs::exists(out / "layouts" / ("MENU" + std::to_string(style) + "-layout.png")));
  const test::ProcessResult missing = Run({"--layout", "--png", (out / "none").string(), "nowhere/MENU1.ANS"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "talovex-preview: cannot read nowhere/MENU1.ANS: No such file or directory\n");
}

// However large a source or a template, the check reads it in pieces: a
// menu source of one line and a template (both of zeros, as a link to
// /dev/zero would give) of the most a text file may hold, 64 MiB, are checked
// in a few megabytes.
TEST_F(Preview, CheckStaysSmallOnHugeFiles) {
  test::TempDir copy;
  fs::copy(Dir(), copy.path(), fs::copy_options::recursive);
  constexpr std::uintmax_t kHuge = kTextFileLimit;
  test::WriteFile(copy / "bbs" / "NWORK" / "Files.MNU", "File menu\r\n");
  fs::resize_file(copy / "bbs" / "NWORK" / "Files.MNU", kHuge);
  fs::resize_file(copy / "MENU2.ANS", kHuge);
  const test::ProcessResult found = Run({"--check", copy.path().string()});
  EXPECT_EQ(found.exit_code, 1);
  EXPECT_NE(
      found.out.find("bbs/NWORK/Files.MNU:2: error: the line is " + std::to_string(kHuge - 11) + " characters long"),
      std::string::npos)
      << found.out.substr(0, 2000);
  EXPECT_NE(found.out.find("MENU2.ANS: warning: and "), std::string::npos) << found.out.substr(0, 4000);
  EXPECT_LT(found.peak_kilobytes, kCheckMemoryLimitKb) << "kilobytes at the peak";
}

TEST_F(Preview, PagerGoesForwardBackToTheNextFileAndQuits) {
  const std::vector<std::string> args = {TALOVEX_PREVIEW_BINARY, (Display() / "MAIN10.ANS").string(),
                                         (Display() / "FILE10.ANS").string()};
  test::PtySession session(args, {.cwd = Dir()});
  ASSERT_TRUE(session.WaitForText("MAIN10.ANS  page 1/2  file 1/2"));
  EXPECT_TRUE(session.Shows("[A] Entry 0"));
  session.Send(" ");
  ASSERT_TRUE(session.WaitForText("MAIN10.ANS  page 2/2"));
  EXPECT_FALSE(session.Shows("[A] Entry 0"));
  session.Send(test::keys::kLeft);
  ASSERT_TRUE(session.WaitForText("MAIN10.ANS  page 1/2"));
  session.Send("n");
  ASSERT_TRUE(session.WaitForText("FILE10.ANS  page 1/1  file 2/2"));
  EXPECT_TRUE(session.Shows("[D] Download"));
  // The page's own colours: the template's blue bar on row 2.
  EXPECT_EQ(session.Foreground(1, 2), 1);
  session.Send("q");
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.exit_code(), 0);
  EXPECT_TRUE(session.TerminalRestored());
}

TEST_F(Preview, PagerShowsTheMenusInTheBbsOrderOnAScreenOfItsOwn) {
  const std::vector<std::string> args = {TALOVEX_PREVIEW_BINARY, (Display() / "FILE10.ANS").string(),
                                         (Display() / "MAIN20.ANS").string(), (Display() / "MAIN10.ANS").string()};
  test::PtySession session(args, {.cwd = Dir(), .shown_before = "$ talovex-preview ...\r\n"});
  ASSERT_TRUE(session.WaitForText("MAIN10.ANS  page 1/2  file 1/3"));
  EXPECT_TRUE(session.AlternateScreen());
  EXPECT_FALSE(session.Shows("$ talovex-preview"));
  session.Send("n");
  ASSERT_TRUE(session.WaitForText("MAIN20.ANS  page 1/2  file 2/3"));
  session.Send("n");
  ASSERT_TRUE(session.WaitForText("FILE10.ANS  page 1/1  file 3/3"));
  session.Send("q");
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.Row(1), "$ talovex-preview ...");
  EXPECT_EQ(session.Cursor().row, 2);
  EXPECT_EQ(session.Cursor().column, 1);
  EXPECT_TRUE(session.TerminalRestored());
}

TEST_F(Preview, PagerOnASmallTerminalSaysSoOnItAndAfterTheExit) {
  test::PtySession session({TALOVEX_PREVIEW_BINARY, (Display() / "MAIN10.ANS").string()},
                           {.cwd = Dir(), .columns = 60, .rows = 20});
  ASSERT_TRUE(session.WaitForText("Press [ENTER] to go on."));
  EXPECT_TRUE(session.Shows("The terminal is 60x20, smaller than the 80x25 screen:"));
  session.Send(test::keys::kEnter);
  ASSERT_TRUE(session.WaitForText("[A] Entry 0"));
  session.Send("q");
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.exit_code(), 0);
  EXPECT_EQ(session.Row(1), "talovex-preview: the terminal is 60x20, smaller than the 80x") << session.ScreenDump();
  EXPECT_TRUE(session.TerminalRestored());
}

// The window grown past the screen while the notice waits: the notice
// says the size it is now, and after the exit no line tells of a picture
// cut, since none was.
TEST_F(Preview, PagerNoticeSaysTheSizeTheWindowGrewTo) {
  test::PtySession session({TALOVEX_PREVIEW_BINARY, (Display() / "MAIN10.ANS").string()},
                           {.cwd = Dir(), .columns = 60, .rows = 20});
  ASSERT_TRUE(session.WaitForText("Press [ENTER] to go on."));
  session.Resize(100, 30);
  ASSERT_TRUE(session.WaitForText("The terminal is 100x30 now, large enough for the 80x25 screen."))
      << session.ScreenDump();
  EXPECT_FALSE(session.Shows("smaller"));
  session.Send(test::keys::kEnter);
  ASSERT_TRUE(session.WaitForText("[A] Entry 0"));
  session.Send("q");
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.exit_code(), 0);
  EXPECT_EQ(session.output().find("smaller than the 80x25 screen;"), std::string::npos)
      << test::Visible(session.output());
  EXPECT_TRUE(session.TerminalRestored());
}

TEST_F(Preview, PagerEndsAfterTheLastPage) {
  test::PtySession session({TALOVEX_PREVIEW_BINARY, (Display() / "FILE10.ANS").string()}, {.cwd = Dir()});
  ASSERT_TRUE(session.WaitForText("FILE10.ANS  page 1/1"));
  session.Send(test::keys::kEnter);
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.exit_code(), 0);
  EXPECT_TRUE(session.TerminalRestored());
}

}  // namespace
}  // namespace talovex
