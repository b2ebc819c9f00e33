#include "preview/preview_cli.hpp"

#include <getopt.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>

#include "art/normalise.hpp"
#include "base/output_files.hpp"
#include "base/printable.hpp"
#include "base/shown_path.hpp"
#include "base/stop.hpp"
#include "check/page_areas.hpp"
#include "check/source_check.hpp"
#include "check/template_layout.hpp"
#include "dos/dos_path.hpp"
#include "dos/read_only_file.hpp"
#include "host/signals.hpp"
#include "menus/style_layout.hpp"
#include "os/files.hpp"
#include "os/process.hpp"
#include "os/terminal.hpp"
#include "os/this_program.hpp"
#include "pages/messages.hpp"
#include "pages/names.hpp"
#include "pages/page_files.hpp"
#include "preview/pager.hpp"
#include "preview/workbench.hpp"
#include "publish/gallery.hpp"
#include "publish/gallery_entries.hpp"
#include "publish/layout_picture.hpp"
#include "publish/ordered_work.hpp"
#include "publish/page_outputs.hpp"
#include "publish/sheet.hpp"
#include "run/config.hpp"
#include "run/drives.hpp"
#include "serve/server.hpp"

namespace talovex {
namespace {

constexpr std::string_view kProgram = "talovex-preview";

constexpr std::string_view kHelp =
    "Usage: talovex-preview [OPTION]... [FILE|DIR]...\n"
    "   or: talovex-preview --check [--strict] [--quiet] [DIR]\n"
    "   or: talovex-preview --normalise IN [OUT]\n"
    "   or: talovex-preview --layout [--png FILE|DIR] [MENUn.ANS]...\n"
    "   or: talovex-preview --serve [ADDR:]PORT [--baud N] [--idle SECONDS]\n"
    "                       [FILE|DIR]...\n"
    "   or: talovex-preview --watch [--serve [ADDR:]PORT]\n"
    "Show TaloVex display files as the BBS's callers will see them, draw them,\n"
    "and check the menu sources they are built from.\n"
    "\n"
    "Without an option the files are shown page by page in the terminal; when\n"
    "standard output is not a terminal the pages are printed as UTF-8 text with\n"
    "colours (for less -R). A DIR stands for its .ANS files. Without FILE or DIR,\n"
    "the DISPLAY directory of the BBS named in ./TALOVEX.CFG is used.\n"
    "\n"
    "  --png DIR      write one PNG picture of each page into DIR\n"
    "  --html FILE    write an HTML gallery of all the files: FILE is its front\n"
    "                 page (contents, every menu with its level and links), and\n"
    "                 the folder FILE_files beside it (FILE without its ending)\n"
    "                 holds the page pictures and what a caller of each level\n"
    "                 sees, with the pages' text to search; for the DISPLAY of\n"
    "                 ./TALOVEX.CFG, also the layouts of the templates there\n"
    "  --sheet FILE   write the gallery as one PNG picture\n"
    "  --utf8 DIR     write a copy of each file with its characters in UTF-8\n"
    "                 into DIR (NAME.utf8ans)\n"
    "  --check [DIR]  check TALOVEX.CFG in DIR (default: the current directory),\n"
    "                 the templates, every menu source and the record files;\n"
    "                 each problem is reported on standard output as\n"
    "                 FILE:LINE: error: what is wrong and how to mend it (in a\n"
    "                 screen file FILE:row R, column C), or as a warning when\n"
    "                 the menus are built but look other than meant; the count\n"
    "                 of both goes to standard error\n"
    "  --strict       with --check: warnings fail the check too\n"
    "  -q, --quiet    with --check: print only what fails the check, and the\n"
    "                 count only when it fails, so a nightly job that passes\n"
    "                 prints nothing\n"
    "  --normalise IN [OUT]  rewrite the screen file IN (as an ANSI editor saved\n"
    "                 it, say) into the form TaloVex and every viewer draw alike:\n"
    "                 every row placed by the cursor, a Ctrl-Z and IN's SAUCE\n"
    "                 record (or a new one) behind the text; into OUT, written\n"
    "                 whole, or to standard output; OUT may be IN itself\n"
    "  --layout       show each template MENUn.ANS given (default: MENU1.ANS to\n"
    "                 MENU4.ANS here) with the areas style n writes into drawn\n"
    "                 over it: the title and BBS name, the entries' brackets,\n"
    "                 keys and description room, the status line and where a\n"
    "                 page leaves the caller's cursor; pages: the layout, the\n"
    "                 template alone, the legend. With --png, a picture of the\n"
    "                 layout and its legend: into FILE (a name ending in .png,\n"
    "                 for one template) or DIR (NAME-layout.png)\n"
    "  --serve [ADDR:]PORT\n"
    "                 be a telnet server for the BBS's callers on PORT of ADDR\n"
    "                 (default 127.0.0.1, this machine only; [::1] for IPv6):\n"
    "                 a caller picks a level and a menu and is shown its file\n"
    "                 page by page, as the BBS shows it; CP437 characters, or\n"
    "                 UTF-8 when the caller asks (U). Port 0 takes a free one;\n"
    "                 the line 'serving ADDR:PORT' on standard output says which\n"
    "  --baud N       send to callers at N bits a second, as a modem of that\n"
    "                 speed would (2400, 9600, ...); 0, the default: at once\n"
    "  --idle SECONDS end a call after SECONDS without a key (default 300)\n"
    "  --watch        watch TALOVEX.CFG, the templates, the menu sources and the\n"
    "                 records here; on every change build them into a scratch\n"
    "                 board of their own with talovex /r (never into the BBS's\n"
    "                 DISPLAY), check them and draw its gallery, and say where;\n"
    "                 with --serve, a browser sees that gallery on the same\n"
    "                 port (http://ADDR:PORT/), each page reloading after a build\n"
    "  -j, --jobs N   draw pictures on N threads (default: every core)\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "--png, --html, --sheet and --utf8 may be given together; --layout only\n"
    "with --png. A file that is there is replaced only once its new one is\n"
    "whole; a FIFO or a device is written into, and a symbolic link is\n"
    "followed, but not another user's link in a sticky folder such as /tmp.\n"
    "When standard error is a terminal, a line there tells the\n"
    "pages done.\n"
    "\n"
    "Keys in the terminal: Space, Enter, PgDn or Right: next page; Backspace,\n"
    "PgUp or Left: previous page; n or Tab: next file; p: previous file;\n"
    "q or Esc: quit.\n"
    "\n"
    "Exit status: 0 if all is well, 1 if --check found errors (or, with\n"
    "--strict, warnings) or a file could\n"
    "not be read or written, 2 for a wrong command line.\n";

void Print(int fd, std::string_view text) {
  WriteAll(fd, text, fd == os::kStandardOutput ? "standard output" : "standard error");
}

int UsageError(std::string_view message) {
  std::string text(kProgram);
  text.append(": ");
  text.append(message);
  text.append("\nTry 'talovex-preview --help' for more information.\n");
  Print(os::kStandardError, text);
  return kPreviewUsage;
}

// The BBS that ./TALOVEX.CFG names: its DISPLAY directory and its last
// level line.
struct ConfiguredBoard {
  std::filesystem::path display;
  std::optional<std::string> last_level;
  AccessBoard access;
};

std::optional<ConfiguredBoard> ReadConfiguredBoard() {
  ConfigFile config;
  // Found in any letter case, as talovex finds its own files.
  if (!config.Open(FindExisting("TALOVEX.CFG"))) return std::nullopt;
  config.RewindConfig();
  // The drives as talovex takes them, so its DISPLAY is the one found.
  const DriveSettings drives =
      LoadDriveSettings(FindExisting(kDriveFileName), DriveVariables(os::EnvironmentEntries()), ".");
  ConfiguredBoard board{.display = FindExisting(FromDosPath(config.BbsRoot() + "DISPLAY", drives.drives)),
                        .last_level = {},
                        .access = {.bbs_home = FromDosPath(config.BbsRoot(), drives.drives), .level_lines = {}}};
  while (!config.AtEnd()) {
    board.last_level = config.ReadLine();
    board.access.level_lines.push_back(*board.last_level);
  }
  return board;
}

// Whether the files are the DISPLAY's of the board that ./TALOVEX.CFG names.
bool FilesOfBoard(const std::optional<ConfiguredBoard>& board, const std::vector<DisplayFileInfo>& files) {
  if (!board || files.empty()) return false;
  std::error_code error;
  const std::filesystem::path dir = files.front().path.has_parent_path() ? files.front().path.parent_path() : ".";
  return std::filesystem::equivalent(dir, board->display, error);
}

// A whole number from 0 to `most`.
std::optional<long> CountOf(std::string_view value, long most) {
  if (value.empty()) return std::nullopt;
  long number = 0;
  for (const char ch : value) {
    if (ch < '0' || ch > '9' || number > most) return std::nullopt;
    number = number * 10 + (ch - '0');
  }
  if (number > most) return std::nullopt;
  return number;
}

// 1 to kMostJobs threads.
std::optional<int> JobsOf(std::string_view value) {
  constexpr long kMostJobs = 1024;
  const std::optional<long> jobs = CountOf(value, kMostJobs);
  if (!jobs || *jobs < 1) return std::nullopt;
  return static_cast<int>(*jobs);
}

bool WantsFiles(const PreviewRequest& request) {
  return request.png_dir || request.html_file || request.sheet_file || request.utf8_dir;
}

int RunOutputs(const PreviewRequest& request, const std::vector<DisplayFileInfo>& files,
               const std::optional<ConfiguredBoard>& board, OutputRun& run) {
  // As in the pager: Ctrl-C ends with 130, and the output being written goes.
  EndOnSignals(128 + SIGINT);
  // The gallery of a board's menus holds its last level line and the
  // layouts of its templates, which are beside its TALOVEX.CFG.
  GalleryOptions gallery{.last_level = {}, .templates = {}};
  if (FilesOfBoard(board, files)) {
    gallery.last_level = board->last_level;
    gallery.templates = FindTemplates(".");
    gallery.access = board->access;
    gallery.findings = FindSourceProblems(".");
  }
  if (request.png_dir) WritePagePictures(files, *request.png_dir, run);
  if (request.utf8_dir) WriteUtf8Copies(files, *request.utf8_dir, run);
  if (request.html_file) WriteGallery(files, *request.html_file, gallery, run);
  if (request.sheet_file) WriteGallerySheet(files, *request.sheet_file, gallery, run);
  return run.failures == 0 ? kPreviewOk : kPreviewProblems;
}

// --layout: the templates in the pager, as text, or as pictures.
int RunLayouts(const PreviewRequest& request) {
  std::vector<std::filesystem::path> templates = request.operands;
  if (templates.empty())
    for (const LayoutStyle style : kAllLayoutStyles) templates.push_back(FindExisting(TemplateName(style)));
  for (const std::filesystem::path& path : templates)
    if (!TemplateStyle(path))
      return UsageError("--layout takes templates named MENU1.ANS to MENU4.ANS, not '" + Printable(ShownPath(path)) +
                        "'");
  const bool one_picture = request.png_dir && EndsWithIgnoringCase(request.png_dir->string(), ".png");
  if (one_picture && templates.size() != 1)
    return UsageError("--png FILE takes the layout of one template; give a folder for several");
  int failures = 0;
  std::vector<TemplateLayout> layouts;
  for (const std::filesystem::path& path : templates) {
    TemplateLayout layout;
    if (LoadTemplateLayout(path, *TemplateStyle(path), layout)) {
      layouts.push_back(std::move(layout));
    } else {
      Print(os::kStandardError, std::string(kProgram) + ": cannot read " + Printable(ShownPath(path)) + ": " +
                                    OpenFailure(path, errno) + "\n");
      ++failures;
    }
  }
  if (one_picture) {
    for (const TemplateLayout& layout : layouts) WriteWholeFile(*request.png_dir, TemplateLayoutPng(layout));
  } else if (request.png_dir) {
    MakeOutputDirectory(*request.png_dir);
    for (const TemplateLayout& layout : layouts)
      WriteWholeFile(*request.png_dir / TemplateLayoutPictureName(layout), TemplateLayoutPng(layout));
  } else {
    std::vector<PaintedFile> pages;
    for (const TemplateLayout& layout : layouts) pages.push_back(TemplateLayoutPages(layout));
    if (os::IsTerminal(os::kStandardOutput)) {
      OutputRun run;
      ShowInTerminal(pages, run);
      failures += run.failures;
    } else {
      PrintPaintedPages(pages, os::kStandardOutput);
    }
  }
  return failures == 0 ? kPreviewOk : kPreviewProblems;
}

// The builder installed or built beside this program (talovex.exe beside
// talovex-preview.exe on Windows).
std::filesystem::path TalovexBeside() {
  std::error_code error;
  const std::filesystem::path self = os::ThisProgram();
  const std::filesystem::path beside = self.parent_path() / ("talovex" + self.extension().string());
  if (!self.empty() && std::filesystem::exists(beside, error)) return beside;
  return "/usr/bin/talovex";
}

// The levels of the files and each level's menus, as a caller meets them.
CallerBoard CallersBoard(const std::vector<DisplayFileInfo>& files) {
  CallerBoard board;
  ConfigFile config;
  if (config.Open(FindExisting("TALOVEX.CFG"))) {
    config.RewindConfig();
    board.bbs_name = config.BbsName();
  }
  const std::vector<Entry> entries = MakeEntries(files);
  for (const LevelFiles& level : LevelsOf(entries)) {
    CallerLevel caller{.name = level.empty_line ? "0" : level.level_text, .menus = {}};
    for (const Entry* entry : level.files) caller.menus.push_back({MenuName(*entry), entry->file->path});
    board.levels.push_back(std::move(caller));
  }
  return board;
}

std::optional<ServeOptions> ServeOptionsOf(const PreviewRequest& request) {
  if (!request.serve) return std::nullopt;
  ServeOptions options = *request.serve;
  if (request.baud) options.baud = *request.baud;
  if (request.idle_seconds) options.idle_seconds = *request.idle_seconds;
  return options;
}

[[noreturn]] void RunServer(const PreviewRequest& request, const std::vector<DisplayFileInfo>& files) {
  // Ctrl-C and SIGTERM end the server at once: it writes nothing, and the
  // calls' sockets close with it.
  EndOnSignals(128 + SIGINT);
  Serve(CallersBoard(files), *ServeOptionsOf(request));
}

int Run(const PreviewRequest& request) {
  if (request.help) {
    Print(os::kStandardOutput, kHelp);
    return kPreviewOk;
  }
  if (request.version) {
    Print(os::kStandardOutput, std::string(kProgram) + " " + TALOVEX_VERSION + "\n");
    return kPreviewOk;
  }
  if (request.check_dir)
    return CheckSources(*request.check_dir, os::kStandardOutput, DriveVariables(os::EnvironmentEntries()),
                        {.strict = request.strict, .quiet = request.quiet})
                   .Passes(request.strict)
               ? kPreviewOk
               : kPreviewProblems;
  if (request.normalise) {
    NormaliseScreenFile(request.operands.front(),
                        request.operands.size() > 1 ? std::optional(request.operands[1]) : std::nullopt);
    return kPreviewOk;
  }
  if (request.watch)
    RunWorkbench(TalovexBeside(), ServeOptionsOf(request), [](const std::filesystem::path& display) {
      int failures = 0;
      return CallersBoard(SurveyDisplayFiles(CollectDisplayFiles({display}, failures), failures));
    });
  if (request.layout) return RunLayouts(request);

  std::vector<std::filesystem::path> operands = request.operands;
  const std::optional<ConfiguredBoard> board = ReadConfiguredBoard();
  if (operands.empty()) {
    if (!board) return UsageError("no FILE or DIR given, and no TALOVEX.CFG here to find the DISPLAY directory");
    operands.push_back(board->display);
  }
  OutputRun run{.jobs = request.jobs.value_or(AvailableCores()), .failures = 0};
  const std::vector<std::filesystem::path> paths = CollectDisplayFiles(operands, run.failures);
  if (paths.empty() && run.failures == 0) {
    Complain("no .ANS files in " + ShownPath(operands.front()));
    return kPreviewProblems;
  }
  const std::vector<DisplayFileInfo> files = SurveyDisplayFiles(paths, run.failures);
  if (request.serve) RunServer(request, files);
  if (WantsFiles(request)) return RunOutputs(request, files, board, run);
  if (os::IsTerminal(os::kStandardOutput)) {
    ShowInTerminal(files, run);
  } else {
    PrintPages(InMenuOrder(files), os::kStandardOutput, run);
  }
  return run.failures == 0 ? kPreviewOk : kPreviewProblems;
}

}  // namespace

namespace {

// The long options' own codes, past every character a short option can be.
enum OptionCode : int {
  kJobsOption = 'j',
  kQuietOption = 'q',
  kHelpOption = 256,
  kVersionOption,
  kLayoutOption,
  kCheckOption,
  kPngOption,
  kHtmlOption,
  kSheetOption,
  kUtf8Option,
  kServeOption,
  kBaudOption,
  kIdleOption,
  kWatchOption,
  kStrictOption,
  kNormaliseOption,
};

constexpr std::array<option, 18> kLongOptions{{
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {"layout", no_argument, nullptr, kLayoutOption},
    {"check", optional_argument, nullptr, kCheckOption},
    {"png", required_argument, nullptr, kPngOption},
    {"html", required_argument, nullptr, kHtmlOption},
    {"sheet", required_argument, nullptr, kSheetOption},
    {"utf8", required_argument, nullptr, kUtf8Option},
    {"jobs", required_argument, nullptr, kJobsOption},
    {"serve", required_argument, nullptr, kServeOption},
    {"baud", required_argument, nullptr, kBaudOption},
    {"idle", required_argument, nullptr, kIdleOption},
    {"watch", no_argument, nullptr, kWatchOption},
    {"strict", no_argument, nullptr, kStrictOption},
    {"quiet", no_argument, nullptr, kQuietOption},
    {"normalise", no_argument, nullptr, kNormaliseOption},
    {"normalize", no_argument, nullptr, kNormaliseOption},
    {nullptr, 0, nullptr, 0},
}};

// The option as the command line wrote it, for a message: "--png" or "-j".
std::string OptionName(int code, std::string_view written) {
  if (written.starts_with("--"))
    for (const option& long_option : kLongOptions)
      if (long_option.name != nullptr && long_option.val == code) return "--" + std::string(long_option.name);
  return "-" + std::string(1, static_cast<char>(code));
}

std::optional<std::filesystem::path>* PathSlot(PreviewRequest& request, int code) {
  switch (code) {
    case kPngOption: return &request.png_dir;
    case kHtmlOption: return &request.html_file;
    case kSheetOption: return &request.sheet_file;
    case kUtf8Option: return &request.utf8_dir;
    default: return nullptr;
  }
}

// What getopt_long refused, in its own words but as one message of ours.
std::string RefusedOption(int result, const char* written) {
  const std::string_view arg = written != nullptr ? written : "";
  if (result == ':') return "option '" + OptionName(optopt, arg) + "' requires an argument";
  if (optopt != 0 && arg.starts_with("--")) return "option '" + OptionName(optopt, arg) + "' doesn't allow an argument";
  if (optopt != 0) return "unrecognized option '-" + std::string(1, static_cast<char>(optopt)) + "'";
  return "unrecognized option '" + std::string(arg) + "'";
}

}  // namespace

// The command line's words as getopt_long takes them: copies, since it
// permutes them, with the program's name first.
class ArgumentWords {
 public:
  explicit ArgumentWords(const std::vector<std::string>& args) : words_{std::string(kProgram)} {
    words_.insert(words_.end(), args.begin(), args.end());
    for (std::string& word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return argv_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

// The folder of --check is optional: --check=DIR, or the next word unless it
// is an option.
std::optional<std::string> ReadCheckFolder(PreviewRequest& request, ArgumentWords& words) {
  if (optarg != nullptr && *optarg == '\0') return "option '--check' requires a non-empty argument";
  if (optarg != nullptr) {
    request.check_dir = std::filesystem::path(optarg);
  } else if (optind < words.argc() && words.argv()[optind][0] != '-') {
    request.check_dir = std::filesystem::path(words.argv()[optind++]);
  } else {
    request.check_dir = std::filesystem::path(".");
  }
  return std::nullopt;
}

std::optional<std::string> ReadNumberOption(PreviewRequest& request, int code, std::string_view value) {
  if (code == kJobsOption) {
    request.jobs = JobsOf(value);
    if (!request.jobs) return "invalid number of jobs '" + Printable(value) + "' (1 to 1024)";
    return std::nullopt;
  }
  const bool baud = code == kBaudOption;
  const std::optional<long> number = CountOf(value, baud ? 10'000'000 : 86'400);
  if (!number || (!baud && *number == 0))
    return "invalid " + std::string(baud ? "speed" : "time") + " '" + Printable(value) + "' for " +
           std::string(baud ? "--baud" : "--idle");
  if (baud) {
    request.baud = *number;
  } else {
    request.idle_seconds = static_cast<int>(*number);
  }
  return std::nullopt;
}

// One option into the request; the message when its value is refused.
std::optional<std::string> ReadOption(PreviewRequest& request, int code, ArgumentWords& words) {
  const std::string_view value = optarg != nullptr ? optarg : "";
  switch (code) {
    case kHelpOption: request.help = true; return std::nullopt;
    case kVersionOption: request.version = true; return std::nullopt;
    case kLayoutOption: request.layout = true; return std::nullopt;
    case kWatchOption: request.watch = true; return std::nullopt;
    case kStrictOption: request.strict = true; return std::nullopt;
    case kQuietOption: request.quiet = true; return std::nullopt;
    case kNormaliseOption: request.normalise = true; return std::nullopt;
    case kCheckOption: return ReadCheckFolder(request, words);
    case kJobsOption:
    case kBaudOption:
    case kIdleOption: return ReadNumberOption(request, code, value);
    case kPngOption:
    case kHtmlOption:
    case kSheetOption:
    case kUtf8Option:
      if (value.empty())
        return "option '" + OptionName(code, words.argv()[optind - 1]) + "' requires a non-empty argument";
      *PathSlot(request, code) = std::filesystem::path(value);
      return std::nullopt;
    case kServeOption: {
      ServeOptions options;
      if (!ParseServeAddress(value, options))
        return "invalid address '" + Printable(value) + "' for --serve ([ADDR:]PORT, PORT 0 to 65535)";
      request.serve = options;
      return std::nullopt;
    }
    default: return RefusedOption(code, words.argv()[optind - 1]);
  }
}

// The options and operands as given; the first refused stops the reading.
std::optional<std::string> ReadArguments(const std::vector<std::string>& args, PreviewRequest& request) {
  ArgumentWords words(args);
  opterr = 0;  // the messages are ours
  optind = 0;  // a fresh scan, for every call
  for (int code; (code = getopt_long(words.argc(), words.argv(), ":j:q", kLongOptions.data(), nullptr)) != -1;)
    if (std::optional<std::string> refused = ReadOption(request, code, words)) return refused;
  for (int i = optind; i < words.argc(); ++i) request.operands.emplace_back(words.argv()[i]);
  return std::nullopt;
}

// What the options given together do not allow, in the order of these
// rules: the first one broken is the one said.
std::optional<std::string> CombinationError(const PreviewRequest& request) {
  const bool files = WantsFiles(request);
  const bool has_operands = !request.operands.empty();
  const struct {
    bool broken;
    std::string_view message;
  } kRules[] = {
      {.broken = request.check_dir && (files || has_operands || request.layout),
       .message = "--check takes only its folder; it does not combine with files or other options"},
      {.broken = request.layout && (request.html_file || request.sheet_file || request.utf8_dir),
       .message = "--layout combines only with --png"},
      {.broken = (request.baud || request.idle_seconds) && !request.serve,
       .message = "--baud and --idle are for --serve"},
      {.broken = request.watch && (files || request.layout || request.check_dir || has_operands),
       .message = "--watch takes no file and no other option but --serve"},
      {.broken = request.serve && (files || request.layout || request.check_dir),
       .message = "--serve combines only with --baud, --idle and the files to show"},
      {.broken = request.strict && !request.check_dir, .message = "--strict goes with --check"},
      {.broken = request.quiet && !request.check_dir, .message = "--quiet goes with --check"},
      {.broken = request.normalise && (request.check_dir || request.layout || files),
       .message = "--normalise takes only IN and OUT; it does not combine with other options"},
      {.broken = request.normalise && (!has_operands || request.operands.size() > 2),
       .message = "--normalise takes IN and at most one OUT"},
  };
  for (const auto& rule : kRules)
    if (rule.broken) return std::string(rule.message);
  return std::nullopt;
}

ParsedRequest ParsePreviewArguments(const std::vector<std::string>& args) {
  ParsedRequest parsed;
  std::optional<std::string> error = ReadArguments(args, parsed.request);
  if (!error) error = CombinationError(parsed.request);
  if (error) parsed.error = std::move(*error);
  return parsed;
}

int PreviewMain(int argc, char** argv) {
  // Before a byte is read or written: every stream carries bytes as they are.
  os::TakeStandardStreamsAsBytes();
  try {
    // Inside the try: even the command line's copy may find no memory.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParsedRequest parsed = ParsePreviewArguments(args);
    if (!parsed.error.empty()) return UsageError(parsed.error);
    return Run(parsed.request);
  } catch (const ProgramStop& stop) {
    // The layers below speak without a program's name; here the preview
    // puts its own in front.
    if (!stop.message().empty()) {
      const std::string line = std::string(kProgram) + ": " + stop.message() + "\n";
      [[maybe_unused]] const std::ptrdiff_t ignored = os::WriteSome(os::kStandardError, line.data(), line.size());
    }
    return kPreviewProblems;
  } catch (const std::bad_alloc&) {
    WriteOutOfMemoryLine(os::kStandardError, kProgram);
    return kPreviewProblems;
  }
}

}  // namespace talovex
