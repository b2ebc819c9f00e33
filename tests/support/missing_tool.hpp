// A test that needs a tool from outside (Chromium, ansilove, strace, telnet,
// pyte, man) and does not find it is skipped on a developer's machine, with
// the reason. In CI (CI=true in the environment), where scripts/install-deps
// --all has installed every tool, a missing one is a failure: a tool gone
// from the list must not turn its tests silently off.
//
//   if (chromium.empty()) TALOVEX_MISSING_TOOL() << "chromium is not installed (...)";
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace talovex::test {

inline bool ToolsRequired() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

inline ::testing::TestPartResult::Type MissingToolResult() {
  return ToolsRequired() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

inline const char* MissingToolPrefix() { return ToolsRequired() ? "CI needs every tool of the tests: " : ""; }

}  // namespace talovex::test

#define TALOVEX_MISSING_TOOL()                                                                             \
  return ::testing::internal::AssertHelper(::talovex::test::MissingToolResult(), __FILE__, __LINE__, "") = \
             ::testing::Message() << ::talovex::test::MissingToolPrefix()
