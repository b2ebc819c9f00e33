// One caller's view of the board, as the BBS shows it: a menu of the
// board's security levels, for a level the menus its callers see, and each
// menu's display file page by page, with the BBS's more-prompt where the
// file says "@MORE@". It is fed the caller's keys and appends what the
// caller is sent; the socket is the server's.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emu/utf8_copy.hpp"
#include "serve/bright_foregrounds.hpp"

namespace talovex {

struct CallerMenu {
  std::string name;  // as the sysop's list names the menu: "Main Menu"
  std::filesystem::path file;
};
struct CallerLevel {
  std::string name;  // "10", or "0" for the empty level line
  std::vector<CallerMenu> menus;
};
struct CallerBoard {
  std::string bbs_name;
  std::vector<CallerLevel> levels;
};

// A page longer than this is cut: no file makes a caller hold more.
inline constexpr std::size_t kPageLimit = 256 * 1024;

// Page `index` (from 0) of a display file, as the BBS splits it at
// "@MORE@"; none past the last page or when the file cannot be read.
struct FilePage {
  std::string bytes;
  bool last = true;
};
std::optional<FilePage> ReadFilePage(const std::filesystem::path& file, std::size_t index);

class CallerView {
 public:
  explicit CallerView(const CallerBoard& board, bool utf8 = false);

  // The first screen.
  void Start(std::string& out);
  // The caller's keys; what they show is appended to `out`.
  void Keys(std::string_view keys, std::string& out);
  // A key while the page's bytes are still on their way: the rest of them
  // is not sent, and the key does what it does at the prompt (q goes back,
  // Enter or Space goes on); any other key stops the page where it is and
  // shows the prompt below it.
  void StopPage(char key, std::string& out);
  // The caller said goodbye: the call is to be ended once `out` is sent.
  bool hung_up() const { return hung_up_; }
  bool utf8() const { return utf8_; }
  // Where in `out` the last Start, Keys or StopPage ended a page's own
  // bytes, before its prompt; 0 when it showed no page.
  std::size_t page_end() const { return page_end_; }

 private:
  enum class Screen : std::uint8_t { Levels, Menus, Page };

  void Key(char key, std::string& out);
  void NumberKey(char key, std::string& out);
  void Choose(std::size_t number, std::string& out);
  void ShowLevels(std::string& out);
  void ShowMenus(std::string& out);
  void ShowPage(std::string& out);
  void PagePrompt(std::string& out);
  void Prompt(std::string_view text, std::string& out);
  // What the caller is sent: CP437 bytes as they are, or each character
  // in UTF-8 with the bright foregrounds named bright.
  void Send(std::string_view bytes, std::string& out);
  const CallerLevel& Level(std::size_t index) const { return board_.levels[order_[index]]; }

  const CallerBoard& board_;
  // The board's levels by their numbers, as the BBS reads a level line.
  std::vector<std::size_t> order_;
  bool utf8_;
  Utf8Copier copier_;
  BrightForegrounds bright_;
  Screen screen_ = Screen::Levels;
  std::size_t level_ = 0;
  std::size_t menu_ = 0;
  std::size_t page_ = 0;
  bool last_page_ = true;
  std::size_t page_end_ = 0;
  std::string typed_;  // the number being typed
  bool hung_up_ = false;
};

}  // namespace talovex
