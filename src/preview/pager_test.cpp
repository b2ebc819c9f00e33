#include "preview/pager.hpp"

#include <gtest/gtest.h>

#include "host/key_decoder.hpp"

namespace talovex {
namespace {

struct Step {
  PagerCommand command;
  bool goes_on;
  std::size_t file;
  std::size_t page;
};

TEST(PagerPositionTest, MovesAcrossPagesAndFiles) {
  // Three files of 2, 1 and 3 pages.
  PagerPosition position({2, 1, 3});
  const std::vector<Step> steps = {
      {PagerCommand::Back, true, 0, 0},  // nothing before the first page
      {PagerCommand::Next, true, 0, 1},         {PagerCommand::Next, true, 1, 0},
      {PagerCommand::Back, true, 0, 1},  // back into the file before, at its last page
      {PagerCommand::NextFile, true, 1, 0},     {PagerCommand::NextFile, true, 2, 0},
      {PagerCommand::Next, true, 2, 1},         {PagerCommand::PreviousFile, true, 1, 0},
      {PagerCommand::PreviousFile, true, 0, 0}, {PagerCommand::PreviousFile, true, 0, 0},
      {PagerCommand::None, true, 0, 0},         {PagerCommand::ToggleStatus, true, 0, 0},
      {PagerCommand::NextFile, true, 1, 0},     {PagerCommand::NextFile, true, 2, 0},
      {PagerCommand::Next, true, 2, 1},         {PagerCommand::Next, true, 2, 2},
      {PagerCommand::Next, false, 2, 2},  // past the last page the preview ends
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(position.Apply(steps[i].command), steps[i].goes_on) << "step " << i;
    EXPECT_EQ(position.file(), steps[i].file) << "step " << i;
    EXPECT_EQ(position.page(), steps[i].page) << "step " << i;
  }
  EXPECT_FALSE(PagerPosition({1}).Apply(PagerCommand::Quit));
  EXPECT_FALSE(PagerPosition({1, 1}).Apply(PagerCommand::Quit));
}

TEST(PagerKeysTest, DosKeyCodes) {
  EXPECT_EQ(CommandForKey(' ', std::nullopt), PagerCommand::Next);
  EXPECT_EQ(CommandForKey(0, scan::kPageDown), PagerCommand::Next);
  EXPECT_EQ(CommandForKey(0, scan::kPageUp), PagerCommand::Back);
  EXPECT_EQ(CommandForKey('\b', std::nullopt), PagerCommand::Back);
  EXPECT_EQ(CommandForKey('\t', std::nullopt), PagerCommand::NextFile);
  EXPECT_EQ(CommandForKey('p', std::nullopt), PagerCommand::PreviousFile);
  EXPECT_EQ(CommandForKey(27, std::nullopt), PagerCommand::Quit);
  EXPECT_EQ(CommandForKey(3, std::nullopt), PagerCommand::Quit);
  EXPECT_EQ(CommandForKey(0, scan::kF1), PagerCommand::None);
  EXPECT_EQ(CommandForKey('x', std::nullopt), PagerCommand::None);
}

}  // namespace
}  // namespace talovex
