// Every failing call, swept: the real programs on the demo board, with the
// Nth call of one kind made to fail with one error, for every N up to the
// number of such calls in a whole run (past 200 a stride, for the kinds with
// thousands). libfiu's POSIX wrappers make the calls fail; the preloaded
// support/fail_nth.cpp picks the Nth and records each rename and what it put
// in place. After every failure:
//   - an interruption (EINTR) changes nothing: the run ends with 0, silent,
//     with every file in place;
//   - any other failure ends the run either as if nothing had failed, or with
//     the error's number and one line on standard error naming what failed;
//   - the renames made are the first ones of a run without failures, and
//     every output is the old whole file or the new whole file they put
//     there;
//   - no temporary file is left.
// The clock stands still for the runs, so /r draws the same styles each time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_bench.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// One kind of call, by libfiu's name for it, and the errors it can give.
// The first error fails every call in turn, the others a sample of them:
// what a program does with a failure seldom depends on which error it is.
struct CallKind {
  const char* point;
  std::vector<int> errors;
  // An interrupted call is made again; a close is not (the descriptor is gone
  // whatever it says), so its EINTR is an error as any other.
  bool retried_when_interrupted = true;
  // A file that cannot be opened is taken as missing, as the BBS's own
  // programs take it: its error screen, and the run goes on without that
  // kind's files, ending with 0.
  bool missing_input_skips_kind = false;
};

// The temporary file's exclusive create is one of the opens; the programs
// call no openat or mkstemp of their own.
const CallKind kCallKinds[] = {
    {.point = "posix/io/oc/open",
     .errors = {EACCES, EINTR, ENOSPC, EDQUOT, EIO, ENOMEM},
     .missing_input_skips_kind = true},
    {.point = "posix/io/rw/read", .errors = {EIO, EINTR}},
    {.point = "posix/io/rw/write", .errors = {EIO, EINTR, ENOSPC, EDQUOT}},
    {.point = "posix/io/sync/fdatasync", .errors = {EIO, EINTR, ENOSPC, EDQUOT}},
    {.point = "posix/io/sync/fsync", .errors = {EIO, EINTR, ENOSPC, EDQUOT}},
    {.point = "posix/io/dir/rename", .errors = {EIO, ENOSPC, EDQUOT, EACCES}},
    {.point = "posix/io/oc/close", .errors = {EIO, EINTR, ENOSPC, EDQUOT}, .retried_when_interrupted = false},
    {.point = "posix/io/dir/unlink", .errors = {EIO, EACCES}},
    {.point = "posix/io/dir/opendir", .errors = {EACCES, EIO, ENOMEM}},
    {.point = "posix/io/dir/readdir", .errors = {EIO}},
    {.point = "libc/mm/malloc", .errors = {ENOMEM}},
};

// Every call up to here is failed in turn; past it, about this many more.
constexpr long kEveryCallUpTo = 200;
constexpr long kSampledBeyond = 40;
// The other errors of a kind fail about this many of its calls.
constexpr long kSampledForOtherErrors = 12;
constexpr long kFixedClock = 1'000'000'000;

// One of the programs swept, run in the board's folder.
struct Program {
  const char* name;
  std::vector<std::string> args;  // after the binary
  const char* output;             // the folder or file written, under the board
  // The exit code of a stop: the error's number for talovex; the preview's
  // code for a file that could not be read or written.
  int stop_exit_code = 0;
  // The preview tells of a display file it cannot read and goes on with the
  // others; talovex stops at the first failure.
  bool goes_on_after_a_file = false;
};

constexpr int kPreviewProblems = 1;

const Program kPrograms[] = {
    {.name = "Automatic", .args = {"/r"}, .output = "bbs/DISPLAY"},
    {.name = "Png",
     .args = {"-j", "1", "--png", "pages", "bbs/DISPLAY"},
     .output = "pages",
     .stop_exit_code = kPreviewProblems,
     .goes_on_after_a_file = true},
    {.name = "Html",
     .args = {"-j", "1", "--html", "gallery/index.html", "bbs/DISPLAY"},
     .output = "gallery",
     .stop_exit_code = kPreviewProblems,
     .goes_on_after_a_file = true},
    {.name = "Utf8",
     .args = {"--utf8", "utf8", "bbs/DISPLAY"},
     .output = "utf8",
     .stop_exit_code = kPreviewProblems,
     .goes_on_after_a_file = true},
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }
void PrintTo(const CallKind& kind, std::ostream* out) { *out << kind.point; }

struct Rename {
  std::string digest;
  fs::path target;
  bool operator==(const Rename&) const = default;
};

struct Report {
  long calls = 0;
  std::vector<Rename> renames;
};

Report ReadReport(const fs::path& file) {
  Report report;
  std::istringstream in(fs::exists(file) ? test::ReadFile(file) : std::string());
  std::string word;
  while (in >> word) {
    if (word == "calls") {
      in >> report.calls;
    } else if (word == "rename") {
      Rename rename;
      in >> rename.digest;
      in.get();
      std::string target;
      std::getline(in, target);
      rename.target = fs::path(target).lexically_normal();
      report.renames.push_back(rename);
    }
  }
  return report;
}

// The Ns tried for a kind with `calls` calls in a whole run.
std::vector<long> CallsToFail(long calls) {
  std::vector<long> ns;
  for (long n = 1; n <= std::min(calls, kEveryCallUpTo); ++n) ns.push_back(n);
  const long stride = std::max(1L, (calls - kEveryCallUpTo) / kSampledBeyond);
  for (long n = kEveryCallUpTo + stride; n <= calls; n += stride) ns.push_back(n);
  return ns;
}

// Every one of `ns` for the first error, a spread of them for the others.
std::vector<long> CallsToFail(const std::vector<long>& ns, const CallKind& kind, int error) {
  if (error == kind.errors.front()) return ns;
  std::vector<long> sample;
  const std::size_t stride = std::max<std::size_t>(1, ns.size() / kSampledForOtherErrors);
  // Started at a different place for each error, so that together they meet
  // more calls.
  const auto index =
      static_cast<std::size_t>(std::find(kind.errors.begin(), kind.errors.end(), error) - kind.errors.begin());
  for (std::size_t i = index % stride; i < ns.size(); i += stride) sample.push_back(ns[i]);
  return sample;
}

// One line, "PROGRAM: cannot OPERATION FILE: what failed" or the line of
// memory run out; the preview names a folder it cannot list as "FOLDER: what
// failed".
bool OneLineNamingAFile(const std::string& err, int error) {
  if (std::count(err.begin(), err.end(), '\n') != 1 || err.back() != '\n') return false;
  if (error == ENOMEM && err.find(": out of memory: ") != std::string::npos) return true;
  const std::size_t name = err.find(": ");
  return name != std::string::npos && err.find(": ", name + 2) != std::string::npos &&
         (err.starts_with("talovex: cannot ") || err.starts_with("talovex-preview: "));
}

// Every target of `part` is one of `whole`'s: the preview's outputs after a
// file it could not read are another set, written in another order (the
// gallery's views follow the levels it found), each still whole.
bool IsSubset(const std::vector<Rename>& part, const std::vector<Rename>& whole) {
  return std::ranges::all_of(part, [&](const Rename& rename) {
    return std::ranges::any_of(whole, [&](const Rename& other) { return other.target == rename.target; });
  });
}

// One line on standard error that gives the system's text for the error:
// an input talovex could not read, its kind skipped.
bool OneLineSaying(const std::string& err, int error) {
  return std::count(err.begin(), err.end(), '\n') == 1 && err.back() == '\n' && err.starts_with("talovex: ") &&
         err.find(std::strerror(error)) != std::string::npos;
}

// Whether the targets of `part` are those of `whole` with some left out, in
// order. (Their bytes may differ: a gallery without a page is another one.)
bool IsSubsequence(const std::vector<Rename>& part, const std::vector<Rename>& whole) {
  auto next = whole.begin();
  for (const Rename& rename : part) {
    next = std::find_if(next, whole.end(), [&](const Rename& other) { return other.target == rename.target; });
    if (next == whole.end()) return false;
    ++next;
  }
  return true;
}

// What fail_nth.cpp records of a file put in place.
std::string Digest(const std::string& bytes) {
  std::uint64_t digest = 14695981039346656037ull;
  for (const char byte : bytes) digest = (digest ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
  return text;
}

std::string OldBytes(const fs::path& target) { return "old " + target.filename().string() + "\r\n"; }

// The files under `folder`, relative to the board, hidden ones included.
std::set<fs::path> FilesUnder(const fs::path& board, const fs::path& folder) {
  std::set<fs::path> files;
  if (!fs::exists(board / folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(board / folder))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), board));
  return files;
}

class FailingCalls : public ::testing::TestWithParam<std::tuple<Program, CallKind>> {
 protected:
  void SetUp() override {
    if (test::kAddressSanitizer) GTEST_SKIP() << "the sanitizers' runtime must come first; libfiu's cannot";
    test::CopyDemoBoard(board_.path());
    // The preview reads the display files of a run without failures.
    setenv("TALOVEX_FIXED_CLOCK", std::to_string(kFixedClock).c_str(), 1);
    const test::ProcessResult made = test::RunBinary({test::TalovexBinary(), "/r"}, {.cwd = board_.path()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    fs::create_directories(board_.path() / output());
  }
  void TearDown() override {
    for (const char* name : {"LD_PRELOAD", "TALOVEX_FAIL_POINT", "TALOVEX_FAIL_NTH", "TALOVEX_FAIL_ERRNO",
                             "TALOVEX_FAIL_REPORT", "TALOVEX_FIXED_CLOCK"})
      unsetenv(name);
  }

  const Program& program() const { return std::get<0>(GetParam()); }
  fs::path output() const { return program().output; }
  std::string binary() const {
    return std::strcmp(program().name, "Automatic") == 0 ? test::TalovexBinary() : TALOVEX_PREVIEW_BINARY;
  }

  // Every file the program writes holds its old bytes again, and nothing else
  // is there (a display folder keeps its .keep).
  void PutOldFiles(const std::set<fs::path>& targets) {
    for (const fs::path& file : FilesUnder(board_.path(), output()))
      if (file.filename() != ".keep") fs::remove(board_.path() / file);
    for (const fs::path& target : targets) {
      fs::create_directories((board_.path() / target).parent_path());
      test::WriteFile(board_.path() / target, OldBytes(target));
    }
  }

  struct Run {
    test::ProcessResult result;
    Report report;
  };

  Run RunFailing(const char* point, long nth, int error) {
    setenv("LD_PRELOAD", (std::string(TALOVEX_FAIL_NTH_LIBRARY) + ":" + TALOVEX_FIU_POSIX_PRELOAD).c_str(), 1);
    setenv("TALOVEX_FAIL_POINT", point, 1);
    setenv("TALOVEX_FAIL_NTH", std::to_string(nth).c_str(), 1);
    setenv("TALOVEX_FAIL_ERRNO", std::to_string(error).c_str(), 1);
    setenv("TALOVEX_FAIL_REPORT", (report_dir_ / "report").c_str(), 1);
    std::vector<std::string> args = {binary()};
    args.insert(args.end(), program().args.begin(), program().args.end());
    Run run;
    run.result = test::RunBinary(args, {.cwd = board_.path(), .timeout_seconds = 20});
    unsetenv("LD_PRELOAD");
    run.report = ReadReport(report_dir_ / "report");
    fs::remove(report_dir_ / "report");
    for (Rename& rename : run.report.renames)
      if (rename.target.is_absolute()) rename.target = rename.target.lexically_relative(board_.path());
    return run;
  }

  // What is wrong with a run that failed the Nth call, or nothing.
  std::optional<std::string> Fault(const Run& run, const Report& whole, const CallKind& kind, int error) {
    const test::ProcessResult& result = run.result;
    const std::vector<Rename>& made = run.report.renames;
    std::ostringstream fault;
    const bool went_on = kind.missing_input_skips_kind && result.exit_code == 0 &&
                         (result.err.empty() || OneLineSaying(result.err, error));
    const int stop_exit_code = program().stop_exit_code != 0 ? program().stop_exit_code : error;
    const bool stopped = result.exit_code == stop_exit_code && OneLineNamingAFile(result.err, error);
    const bool prefix =
        made.size() <= whole.renames.size() && std::equal(made.begin(), made.end(), whole.renames.begin());
    const bool in_order =
        program().goes_on_after_a_file ? IsSubset(made, whole.renames) : IsSubsequence(made, whole.renames);
    if (went_on || (stopped && program().goes_on_after_a_file) ? !in_order : !prefix)
      fault << "the renames are not the first ones of a whole run; ";
    const bool ended_well = result.exit_code == 0 && result.err.empty() && made.size() == whole.renames.size();
    if (error == EINTR && kind.retried_when_interrupted ? !ended_well : !ended_well && !stopped && !went_on)
      fault << "exit " << result.exit_code << " after " << made.size() << " of " << whole.renames.size()
            << " renames, standard error \"" << test::Visible(result.err) << "\"; ";
    // Each output holds what the last rename to it put there, or its old bytes.
    std::map<fs::path, std::string> expected;
    for (const Rename& rename : whole.renames) expected[rename.target] = "old";
    for (const Rename& rename : made) expected[rename.target] = rename.digest;
    for (const auto& [target, digest] : expected) {
      const fs::path path = board_.path() / target;
      if (!fs::exists(path)) {
        fault << target.string() << " is gone; ";
      } else if (const std::string bytes = test::ReadFile(path);
                 digest == "old" ? bytes != OldBytes(target) : Digest(bytes) != digest) {
        fault << target.string() << " is not the file its last rename put there; ";
      }
    }
    for (const fs::path& file : FilesUnder(board_.path(), output()))
      if (file.filename() != ".keep" && !expected.contains(file)) fault << file.string() << " is left behind; ";
    if (fault.str().empty()) return std::nullopt;
    return fault.str();
  }

  test::TempDir board_;
  test::TempDir report_dir_;
};

TEST_P(FailingCalls, EndWholeOrStopWithOneLine) {
  const CallKind& kind = std::get<1>(GetParam());
  // Whole runs first: the files written, then, over their old bytes, how
  // many calls of the kind a run makes and its renames.
  std::set<fs::path> targets;
  for (const Rename& rename : RunFailing(kind.point, 0, EIO).report.renames) targets.insert(rename.target);
  PutOldFiles(targets);
  const Run whole = RunFailing(kind.point, 0, EIO);
  ASSERT_EQ(whole.result.exit_code, 0) << whole.result.err;
  ASSERT_FALSE(whole.report.renames.empty());

  std::vector<std::string> faults;
  long runs = 0;
  const std::vector<long> ns = CallsToFail(whole.report.calls);
  for (const int error : kind.errors) {
    for (const long nth : CallsToFail(ns, kind, error)) {
      PutOldFiles(targets);
      const Run run = RunFailing(kind.point, nth, error);
      ++runs;
      if (const std::optional<std::string> fault = Fault(run, whole.report, kind, error))
        faults.push_back(std::string(strerrorname_np(error)) + " at call " + std::to_string(nth) + ": " + *fault);
    }
  }
  std::ostringstream shown;
  for (std::size_t i = 0; i < std::min<std::size_t>(faults.size(), 12); ++i) shown << "\n  " << faults[i];
  EXPECT_TRUE(faults.empty()) << faults.size() << " of " << runs << " runs went wrong (" << whole.report.calls
                              << " calls in a whole run):" << shown.str();
  std::cout << kind.point << ": " << whole.report.calls << " calls in a whole run, " << runs << " failed in turn, "
            << kind.errors.size() << " errors\n";
}

std::string SweepName(const ::testing::TestParamInfo<FailingCalls::ParamType>& info) {
  std::string name = std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).point;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Sweep, FailingCalls,
                         ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::ValuesIn(kCallKinds)),
                         SweepName);

}  // namespace
}  // namespace talovex
