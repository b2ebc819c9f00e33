// talovex-preview on a whole board, timed as whole processes, each run a few
// times (median and spread):
//   - peak memory of the preview on the inputs that once grew without bound:
//     an 800 KB file of 100,000 @MORE@ lines (text, --png, --html), --html of
//     2 million pages, --sheet of 3,000 files; with --before BIN, of that
//     binary too (held to --limit-mb of address space, so that an old
//     binary's growth cannot take the machine);
//   - --png of every page of the board on one core and on every core,
//     against the ansilove command drawing the same pages (each page's cells
//     as a .BIN file) with xargs -P, pages per second;
//   - the gallery of the board in headless Chromium: the time to the load
//     event of its front page and of its largest view.
//
//   talovex_preview_bench BOARD [--preview BIN] [--before BIN] [--jobs N]
//       [--repeat N] [--limit-mb N] [--ansilove-sample N] [--work DIR] [--only memory|speed|gallery]
//
// BOARD is a folder with TALOVEX.CFG (its DISPLAY is used; built with
// talovex /r first when it holds no display file) or a folder of .ANS files.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dos/dos_path.hpp"
#include "pages/display_pages.hpp"
#include "run/config.hpp"
#include "support/chromium_command.hpp"

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path board;
  fs::path preview = TALOVEX_PREVIEW_BINARY;
  std::optional<fs::path> before;
  int jobs = 0;
  int repeat = 3;
  long limit_mb = 4096;
  std::size_t ansilove_sample = 400;
  fs::path work;
  std::string only;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "talovex_preview_bench: %s\n", message.c_str());
  std::exit(1);
}

struct Outcome {
  int exit_code = -1;
  double seconds = 0;
  long peak_kb = 0;
};

// Runs a command, its standard output to
// `out` or /dev/null, held to `limit_mb` of address space when above 0.
Outcome RunCommand(const std::vector<std::string>& args, const std::string& out = "/dev/null", long limit_mb = 0) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) Fail("cannot fork");
  if (pid == 0) {
    if (limit_mb > 0) {
      const rlimit limit{static_cast<rlim_t>(limit_mb) << 20, static_cast<rlim_t>(limit_mb) << 20};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::dup2(null, STDIN_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Outcome outcome;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.peak_kb = usage.ru_maxrss;
  return outcome;
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) Fail("cannot write " + path.string());
}

std::vector<fs::path> AnsFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    std::string ext = entry.path().extension().string();
    std::ranges::transform(ext, ext.begin(), [](char ch) { return static_cast<char>(std::toupper(ch)); });
    if (entry.is_regular_file() && ext == ".ANS") files.push_back(entry.path());
  }
  std::ranges::sort(files);
  return files;
}

fs::path DisplayOf(const fs::path& board) {
  if (!fs::exists(board / "TALOVEX.CFG")) return fs::absolute(board);
  const fs::path here = fs::current_path();
  fs::current_path(board);
  talovex::ConfigFile config;
  if (!config.Open("TALOVEX.CFG")) Fail("cannot read " + (board / "TALOVEX.CFG").string());
  config.RewindConfig();
  const fs::path display = fs::absolute(talovex::FindExisting(talovex::FromDosPath(config.BbsRoot() + "DISPLAY")));
  if (AnsFiles(display).empty()) {
    std::printf("building the board's display files with talovex /r ...\n");
    if (RunCommand({TALOVEX_BINARY, "/r"}).exit_code != 0) Fail("talovex /r failed in " + board.string());
  }
  fs::current_path(here);
  return display;
}

// Median and spread of some runs.
struct Spread {
  double median, low, high;
};
Spread SpreadOf(std::vector<double> values) {
  std::ranges::sort(values);
  return {values[values.size() / 2], values.front(), values.back()};
}

std::string Mb(long kb) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(kb) / 1024.0);
  return text;
}

void MeasureMemory(const Options& options, const fs::path& display) {
  const fs::path dir = options.work / "memory";
  fs::create_directories(dir);
  std::string more = "@MOREON@\r\n";
  for (int i = 0; i < 100'000; ++i) more += "@MORE@\r\n";
  Write(dir / "MORE.ANS", more);
  {
    std::ofstream huge(dir / "HUGE.ANS", std::ios::binary | std::ios::trunc);
    huge << "@MOREON@\r\n";
    const std::string block = [] {
      std::string b;
      for (int i = 0; i < 1000; ++i) b += "@MORE@\r\n";
      return b;
    }();
    for (int i = 0; i < 2000; ++i) huge << block;
  }
  // 3,000 files of one page each (the first page of the board's first
  // file), as links to one.
  {
    std::ifstream in(AnsFiles(display).front(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Write(dir / "ONE.ANS", "@MOREON@\r\n" + talovex::SplitPages(bytes).front());
  }
  fs::create_directories(dir / "many");
  for (int i = 0; i < 3000; ++i) {
    const fs::path link = dir / "many" / ("F" + std::to_string(i) + ".ANS");
    if (!fs::exists(link)) fs::create_symlink(dir / "ONE.ANS", link);
  }
  struct Input {
    std::string what;
    std::vector<std::string> args;
    std::string out;
    // The old binary wrote a picture a page with a sync each: 100,000 of
    // them take it a quarter of an hour, so it is not run on those.
    bool before;
  };
  const std::string d = dir.string();
  const std::vector<Input> inputs = {
      {"100,000 @MORE@ lines (800 KB), text to a file", {d + "/MORE.ANS"}, d + "/more.txt", true},
      {"100,000 @MORE@ lines (800 KB), --png", {"--png", d + "/more-png", d + "/MORE.ANS"}, "/dev/null", false},
      {"100,000 @MORE@ lines (800 KB), --html", {"--html", d + "/more.html", d + "/MORE.ANS"}, "/dev/null", false},
      {"2,000,000 pages (16 MB), --html", {"--html", d + "/huge.html", d + "/HUGE.ANS"}, "/dev/null", true},
      {"3,000 files, --sheet", {"--sheet", d + "/many.png", d + "/many"}, "/dev/null", true},
  };
  std::printf("\nPeak memory (maxrss), limit for --before %ld MB:\n", options.limit_mb);
  for (const Input& input : inputs) {
    std::string line = "  " + input.what + ":";
    for (const auto& [name, binary] : {std::pair<std::string, std::optional<fs::path>>{"before", options.before},
                                       std::pair<std::string, std::optional<fs::path>>{"after", options.preview}}) {
      if (!binary || (name == "before" && !input.before)) continue;
      std::vector<std::string> args = {binary->string()};
      args.insert(args.end(), input.args.begin(), input.args.end());
      const Outcome outcome = RunCommand(args, input.out, name == "before" ? options.limit_mb : 0);
      char text[160];
      std::snprintf(text, sizeof text, " %s %s (%.1f s, exit %d)", name.c_str(), Mb(outcome.peak_kb).c_str(),
                    outcome.seconds, outcome.exit_code);
      line += text;
      fs::remove_all(dir / "more-png");
      fs::remove_all(dir / "more_files");
      fs::remove_all(dir / "huge_files");
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
}

// Each page's cells as a .BIN file (character and attribute pairs), which
// the ansilove command draws as libansilove draws our pictures.
std::size_t WritePageCells(const fs::path& display, const fs::path& dir) {
  fs::create_directories(dir);
  std::size_t pages = 0;
  for (const fs::path& file : AnsFiles(display)) {
    talovex::PageReader reader;
    if (!reader.Open(file)) continue;
    while (reader.Next()) {
      std::string bin;
      for (const talovex::Cell& cell : reader.screen().cells) {
        bin.push_back(static_cast<char>(cell.ch));
        bin.push_back(static_cast<char>(cell.attr & 0x7F));
      }
      char name[32];
      std::snprintf(name, sizeof name, "%06zu.BIN", pages++);
      Write(dir / name, bin);
    }
  }
  return pages;
}

void MeasureSpeed(const Options& options, const fs::path& display) {
  const fs::path dir = options.work / "speed";
  fs::create_directories(dir);
  const std::size_t pages = WritePageCells(display, dir / "cells");
  const fs::path sample = dir / "sample";
  fs::create_directories(sample);
  std::size_t sampled = 0;
  for (const auto& entry : fs::directory_iterator(dir / "cells")) {
    if (sampled == options.ansilove_sample) break;
    fs::copy_file(entry.path(), sample / entry.path().filename(), fs::copy_options::overwrite_existing);
    ++sampled;
  }
  const std::string jobs = std::to_string(options.jobs);
  const std::string out = (dir / "out").string();
  struct Contender {
    std::string what;
    std::size_t pages;
    std::string command;
  };
  const std::string ansilove =
      "mkdir -p " + out + " && cd %s && ls | xargs -P %s -I{} ansilove -q -c 80 -o " + out + "/{}.png {} >/dev/null";
  auto with = [](std::string text, const std::string& a, const std::string& b) {
    text.replace(text.find("%s"), 2, a);
    text.replace(text.find("%s"), 2, b);
    return text;
  };
  const std::vector<Contender> contenders = {
      {"talovex-preview --png, 1 core", pages,
       options.preview.string() + " -j 1 --png " + out + " " + display.string()},
      {"talovex-preview --png, " + jobs + " cores", pages,
       options.preview.string() + " -j " + jobs + " --png " + out + " " + display.string()},
      {"ansilove, xargs -P 1 (" + std::to_string(sampled) + " pages)", sampled, with(ansilove, sample.string(), "1")},
      {"ansilove, xargs -P " + jobs, pages, with(ansilove, (dir / "cells").string(), jobs)},
  };
  std::printf("\n--png of %zu pages (%d runs each; median, min-max):\n", pages, options.repeat);
  std::vector<double> rates;
  for (const Contender& contender : contenders) {
    std::vector<double> seconds;
    for (int run = 0; run < options.repeat; ++run) {
      fs::remove_all(out);
      const Outcome outcome = RunCommand({"sh", "-c", contender.command});
      if (outcome.exit_code != 0) Fail("failed: " + contender.command);
      seconds.push_back(outcome.seconds);
    }
    const Spread spread = SpreadOf(seconds);
    const double rate = static_cast<double>(contender.pages) / spread.median;
    rates.push_back(rate);
    std::printf("  %-40s %7.2f s (%.2f-%.2f)  %8.0f pages/s (%.0f-%.0f)\n", contender.what.c_str(), spread.median,
                spread.low, spread.high, rate, static_cast<double>(contender.pages) / spread.high,
                static_cast<double>(contender.pages) / spread.low);
    std::fflush(stdout);
  }
  std::printf("  preview all cores / one core: %.1fx; preview / ansilove on %s cores: %.1fx; on one core: %.1fx\n",
              rates[1] / rates[0], jobs.c_str(), rates[1] / rates[3], rates[0] / rates[2]);
  fs::remove_all(out);
}

// Opens a document in a frame and reads its navigation timing: the
// milliseconds from the start of the navigation to its load event.
double LoadMilliseconds(const std::string& chromium, const fs::path& dir, const fs::path& document, int run) {
  const fs::path probe = dir / "probe.html";
  Write(
      probe,
      "<!DOCTYPE html>\n<html><body><pre id=\"ms\"></pre><iframe id=\"f\" style=\"width:1400px;height:900px\" "
      "src=\"file://" +
          document.string() +
          "\"></iframe><script>\nwindow.addEventListener('load', function () {\n"
          "  var t = document.getElementById('f').contentWindow.performance.getEntriesByType('navigation')[0];\n"
          "  document.getElementById('ms').textContent = 'load=' + t.loadEventStart;\n});\n</script></body></html>\n");
  std::vector<std::string> args = talovex::test::ChromiumCommand(chromium, dir / ("profile-" + std::to_string(run)));
  args.insert(args.end(), {"--allow-file-access-from-files", "--dump-dom", "file://" + probe.string()});
  const fs::path dom = dir / "dom.html";
  RunCommand(args, dom.string());
  std::ifstream in(dom);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove_all(dir / ("profile-" + std::to_string(run)));
  const std::size_t at = text.find("load=");
  if (at == std::string::npos) Fail("no load time for " + document.string());
  return std::atof(text.c_str() + at + 5);
}

void MeasureGallery(const Options& options, const fs::path& display) {
  const std::string chromium = talovex::test::FindChromium();
  if (chromium.empty()) {
    std::printf("\nno chromium: the gallery's load time is not measured\n");
    return;
  }
  const fs::path dir = options.work / "gallery";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const Outcome made =
      RunCommand({options.preview.string(), "--html", (dir / "gallery.html").string(), display.string()});
  if (made.exit_code != 0) Fail("--html failed");
  fs::path largest;
  std::uintmax_t size = 0;
  std::size_t documents = 0;
  for (const auto& entry : fs::directory_iterator(dir / "gallery_files")) {
    if (entry.path().extension() != ".html") continue;
    ++documents;
    if (entry.file_size() <= size) continue;
    largest = entry.path();
    size = entry.file_size();
  }
  std::printf("\nGallery: written in %.2f s (peak %s), front page %ju bytes and %zu views beside it\n", made.seconds,
              Mb(made.peak_kb).c_str(), static_cast<std::uintmax_t>(fs::file_size(dir / "gallery.html")), documents);
  for (const fs::path& document : {dir / "gallery.html", largest}) {
    std::vector<double> ms;
    for (int run = 0; run < options.repeat; ++run) ms.push_back(LoadMilliseconds(chromium, dir, document, run));
    const Spread spread = SpreadOf(ms);
    std::printf("  load event of %s (%ju bytes): %.0f ms (%.0f-%.0f)\n", document.filename().c_str(),
                static_cast<std::uintmax_t>(fs::file_size(document)), spread.median, spread.low, spread.high);
  }
}

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--preview") {
      options.preview = value();
    } else if (arg == "--before") {
      options.before = fs::path(value());
    } else if (arg == "--jobs") {
      options.jobs = std::atoi(value().c_str());
    } else if (arg == "--repeat") {
      options.repeat = std::max(1, std::atoi(value().c_str()));
    } else if (arg == "--limit-mb") {
      options.limit_mb = std::atol(value().c_str());
    } else if (arg == "--ansilove-sample") {
      options.ansilove_sample = static_cast<std::size_t>(std::atol(value().c_str()));
    } else if (arg == "--work") {
      options.work = value();
    } else if (arg == "--only") {
      options.only = value();
    } else if (options.board.empty() && !arg.starts_with("-")) {
      options.board = arg;
    } else {
      Fail(
          "usage: talovex_preview_bench BOARD [--preview BIN] [--before BIN] [--jobs N] [--repeat N] "
          "[--limit-mb N] [--ansilove-sample N] [--work DIR] [--only memory|speed|gallery]");
    }
  }
  if (options.board.empty()) Fail("no BOARD given");
  if (options.jobs <= 0) options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  const bool temporary_work = options.work.empty();
  if (temporary_work) {
    char name[] = "/tmp/talovex-preview-bench-XXXXXX";
    if (!::mkdtemp(name)) Fail("cannot make a work folder");
    options.work = name;
  }
  options.preview = fs::absolute(options.preview);
  if (options.before) options.before = fs::absolute(*options.before);
  const fs::path display = DisplayOf(options.board);
  std::size_t pages = 0;
  const std::vector<fs::path> files = AnsFiles(display);
  for (const fs::path& file : files) pages += talovex::CountPages(file).pages;
  double load[3];
  std::printf("Board %s: %zu display files, %zu pages; %d jobs", display.c_str(), files.size(), pages, options.jobs);
  if (::getloadavg(load, 3) == 3) std::printf("; load average %.2f %.2f %.2f", load[0], load[1], load[2]);
  std::printf("\n");
  if (options.only.empty() || options.only == "memory") MeasureMemory(options, display);
  if (options.only.empty() || options.only == "speed") MeasureSpeed(options, display);
  if (options.only.empty() || options.only == "gallery") MeasureGallery(options, display);
  if (::getloadavg(load, 3) == 3) std::printf("load average at the end %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  if (temporary_work) fs::remove_all(options.work);
  return 0;
}
