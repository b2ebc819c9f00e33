#include "publish/access_view.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>

#include "base/shown_path.hpp"
#include "base/stop.hpp"
#include "dos/dos_path.hpp"
#include "dos/read_only_file.hpp"
#include "menus/item_source.hpp"
#include "menus/kind_profile.hpp"
#include "menus/menu_kind.hpp"
#include "menus/menu_line.hpp"
#include "pages/messages.hpp"
#include "publish/gallery.hpp"

namespace talovex {
namespace {

struct Level {
  std::string shown;  // "10", "0 (empty line)"
  std::int16_t number;
};

// Each level once, in numeric order, as the columns of every table.
std::vector<Level> LevelColumns(const std::vector<std::string>& lines) {
  std::vector<Level> levels;
  std::set<std::int16_t> seen;
  for (const std::string& line : lines) {
    const std::int16_t number = ParseLevelNumber(line);
    if (!seen.insert(number).second) continue;
    levels.push_back({line.empty() ? "0" : line, number});
  }
  std::ranges::sort(levels, {}, &Level::number);
  return levels;
}

struct SourceEntries {
  std::vector<MenuItem> items;  // those with a description, the first kAccessRowsShown
  std::size_t more = 0;         // and how many more there are
};

// None when the source cannot be read: `why` says so.
std::optional<SourceEntries> ReadEntries(const KindProfile& profile, const std::filesystem::path& path,
                                         std::string& why) {
  ItemSource source;
  if (!source.OpenItemSource(profile, path)) {
    why = OpenFailure(path, source.open_error());
    return std::nullopt;
  }
  SourceEntries entries;
  try {
    source.SkipSourceHeader();
    while (!source.AtSourceEnd()) {
      MenuItem item = source.ReadItem();
      if (item.Description.empty()) continue;
      if (entries.items.size() < kAccessRowsShown) {
        entries.items.push_back(std::move(item));
      } else {
        ++entries.more;
      }
    }
  } catch (const ProgramStop& stop) {
    why = stop.exit_code() == EIO && stop.message().find("truncated") != std::string::npos
              ? "it is cut short (--check says where)"
              : stop.message();
    return std::nullopt;
  }
  source.CloseItemSource();
  return entries;
}

std::string EntryName(const MenuItem& item) {
  return HtmlText((item.Key.empty() ? "" : "[" + item.Key + "] ") + item.Description);
}

std::string Table(const SourceEntries& entries, const std::vector<Level>& levels) {
  std::vector<std::size_t> gains(levels.size(), 0);
  std::string rows;
  for (const MenuItem& item : entries.items) {
    rows += "<tr><th scope=\"row\">" + EntryName(item) + "</th><td>" + std::to_string(item.RequiredLevel) + "</td>";
    for (std::size_t i = 0; i < levels.size(); ++i) {
      const bool sees = item.RequiredLevel <= levels[i].number;
      const bool gained = sees && i > 0 && item.RequiredLevel > levels[i - 1].number;
      if (gained) ++gains[i];
      rows += sees ? (gained ? "<td class=\"seen gained\" title=\"new at level " + levels[i].shown + "\">+</td>"
                             : std::string("<td class=\"seen\">&#x25CF;</td>"))
                   : std::string("<td class=\"unseen\"></td>");
    }
    rows += "</tr>\n";
  }
  std::string head = "<tr><th>Entry</th><th>its level</th>";
  for (const Level& level : levels) head += "<th>level " + HtmlText(level.shown) + "</th>";
  head += "</tr>\n";
  std::string foot = "<tr class=\"gains\"><th>Gained over the level below</th><td></td>";
  for (std::size_t i = 0; i < levels.size(); ++i)
    foot += "<td>" + (i == 0 ? std::string() : "+" + std::to_string(gains[i])) + "</td>";
  foot += "</tr>\n";
  // In a box of its own that scrolls sideways: a board of many levels makes a
  // table wider than any window.
  std::string table = "<div class=\"scroll\"><table class=\"access\">\n<thead>" + head + "</thead>\n<tbody>\n" + rows +
                      "</tbody>\n<tfoot>" + foot + "</tfoot>\n</table></div>\n";
  if (entries.more > 0)
    table += "<p class=\"facts\">and " + std::to_string(entries.more) + " more entries, not shown here</p>\n";
  return table;
}

}  // namespace

std::string AccessSections(const AccessBoard& board, int& failures) {
  const std::vector<Level> levels = LevelColumns(board.level_lines);
  std::string html;
  for (const MenuKind kind : kAllMenuKinds) {
    const KindProfile& profile = ProfileOf(kind);
    const std::filesystem::path path = FindExisting(board.bbs_home / FromDosPath(profile.SourcePath));
    html += "<section class=\"menu-access\" data-menu=\"" + HtmlText(ListNameOf(kind)) + "\">\n<h2>" +
            HtmlText(ListNameOf(kind)) + "</h2>\n";
    std::string why;
    const std::optional<SourceEntries> entries = ReadEntries(profile, path, why);
    if (!entries) {
      if (why.find(std::strerror(ENOENT)) == std::string::npos) {
        Complain(ShownPath(path) + ": " + why);
        ++failures;
      }
      html += "<p class=\"facts\">" + HtmlText(ShownPath(path)) + " cannot be read: " + HtmlText(why) +
              "</p>\n</section>\n";
      continue;
    }
    html += Table(*entries, levels) + "</section>\n";
  }
  return html;
}

}  // namespace talovex
