// scripts/check-includes on small trees of its own: the plan of layers it
// holds the source to, and the line it gives for each way out of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

struct LayerFile {
  std::string path;  // under src/
  std::string text;
};

struct IncludeCase {
  const char* name;
  std::vector<LayerFile> files;
  int exit_code;
  std::string line;  // what standard error holds, or empty for a pass
};

void PrintTo(const IncludeCase& c, std::ostream* os) { *os << c.name; }

const LayerFile kBottom = {.path = "low/CMakeLists.txt", .text = "talovex_layer(low)\n"};
const LayerFile kBottomHeader = {.path = "low/low.hpp", .text = "#pragma once\n"};

class CheckIncludes : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(CheckIncludes, HoldsThePlan) {
  const IncludeCase& c = GetParam();
  test::TempDir tree;
  for (const LayerFile& file : c.files) {
    fs::create_directories((tree / "src" / file.path).parent_path());
    test::WriteFile(tree / "src" / file.path, file.text);
  }
  const test::ProcessResult run =
      test::RunBinary({(test::SourceDir() / "scripts" / "check-includes").string(), tree.path().string()}, {});
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  if (c.line.empty()) {
    EXPECT_EQ(run.err, "") << run.err;
  } else {
    EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Trees, CheckIncludes,
    ::testing::Values(
        IncludeCase{.name = "DownwardIncludePasses",
                    .files = {kBottom,
                              kBottomHeader,
                              {.path = "high/CMakeLists.txt", .text = "talovex_layer(high DEPENDS low)\n"},
                              {.path = "high/high.cpp", .text = "#include \"low/low.hpp\"\n"}},
                    .exit_code = 0},
        IncludeCase{.name = "UpwardIncludeFails",
                    .files = {kBottom,
                              {.path = "low/low.cpp", .text = "#include \"high/high.hpp\"\n"},
                              {.path = "high/CMakeLists.txt", .text = "talovex_layer(high DEPENDS low)\n"},
                              {.path = "high/high.hpp", .text = "#include \"low/low.hpp\"\n"}},
                    .exit_code = 1,
                    .line = "src/low/low.cpp:1: includes high/high.hpp: high/ stands on low/"},
        IncludeCase{.name = "DependencyNoFileIncludesFails",
                    .files = {kBottom,
                              kBottomHeader,
                              {.path = "high/CMakeLists.txt", .text = "talovex_layer(high DEPENDS low)\n"},
                              {.path = "high/high.cpp", .text = "int x;\n"}},
                    .exit_code = 1,
                    .line = "src/high/CMakeLists.txt: names low, but no file of src/high/ includes it: leave it out"},
        IncludeCase{.name = "DependencyOnlyATestIncludesFails",
                    .files = {kBottom,
                              kBottomHeader,
                              {.path = "high/CMakeLists.txt", .text = "talovex_layer(high DEPENDS low)\n"},
                              {.path = "high/high.cpp", .text = "int x;\n"},
                              {.path = "high/high_test.cpp", .text = "#include \"low/low.hpp\"\n"}},
                    .exit_code = 1,
                    .line = "names low, but no file of src/high/ includes it"},
        // Only the os layer, in its platform folders, speaks to the system;
        // the standard headers are anyone's.
        IncludeCase{.name = "SystemHeaderInOsPasses",
                    .files = {{.path = "os/CMakeLists.txt", .text = "talovex_layer(os PLATFORM_FOLDERS)\n"},
                              {.path = "os/files.hpp", .text = "#pragma once\n#include <cstddef>\n"},
                              {.path = "os/posix/files.cpp",
                               .text = "#include \"os/files.hpp\"\n#include <sys/stat.h>\n#include <unistd.h>\n"},
                              {.path = "high/CMakeLists.txt", .text = "talovex_layer(high DEPENDS os)\n"},
                              {.path = "high/high.cpp",
                               .text = "#include <csignal>\n#include <ctime>\n#include \"os/files.hpp\"\n"}},
                    .exit_code = 0},
        IncludeCase{
            .name = "SystemHeaderAboveOsFails",
            .files = {{.path = "os/CMakeLists.txt", .text = "talovex_layer(os PLATFORM_FOLDERS)\n"},
                      {.path = "os/files.hpp", .text = "#pragma once\n"},
                      {.path = "high/CMakeLists.txt", .text = "talovex_layer(high DEPENDS os)\n"},
                      {.path = "high/high.cpp", .text = "#include \"os/files.hpp\"\n\n#include <sys/stat.h>\n"}},
            .exit_code = 1,
            .line = "src/high/high.cpp:3: includes <sys/stat.h>, a header of the operating system's"},
        IncludeCase{.name = "PlatformFileIncludingUpwardFails",
                    .files = {{.path = "os/CMakeLists.txt", .text = "talovex_layer(os PLATFORM_FOLDERS)\n"},
                              {.path = "os/posix/files.cpp", .text = "#include \"high/high.hpp\"\n"},
                              {.path = "high/CMakeLists.txt", .text = "talovex_layer(high DEPENDS os)\n"},
                              {.path = "high/high.hpp", .text = "#include \"os/files.hpp\"\n"}},
                    .exit_code = 1,
                    .line = "src/os/posix/files.cpp:1: includes high/high.hpp: high/ stands on os/"}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace talovex
