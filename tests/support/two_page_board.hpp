// A fixture for the tests of a whole test suite on one board: the small BBS
// with a two-page Main menu (support/small_bbs.hpp), built once by the real
// talovex /r in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/small_bbs.hpp"
#include "support/test_support.hpp"

namespace talovex::test {

class TwoPageBoardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    board_ = std::make_unique<TempDir>();
    const ProcessResult built = BuildTwoPageBbs(board_->path());
    ASSERT_EQ(built.exit_code, 0) << built.err;
  }
  static void TearDownTestSuite() { board_.reset(); }
  static std::filesystem::path Dir() { return board_->path(); }

 private:
  static inline std::unique_ptr<TempDir> board_;
};

}  // namespace talovex::test
