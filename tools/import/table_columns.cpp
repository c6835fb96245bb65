/*
 * Finds the known columns of a table by the Shift-JIS names in its header row and reads the fields
 * of later rows by the positions found. The names are written once in UTF-8; on first use they are
 * converted and folded into a lookup map, and the ColumnMap constructor folds each header cell the
 * same way before looking it up. Reading a field then only indexes the row, so rows must be split
 * into fields just as the header was. The same trimming serves header names and data fields.
 */
#include "tools/import/table_columns.h"

#include <algorithm>
#include <map>

#include "common/sjis.h"

namespace pavu::import {

// The entries must stand in the order of the Column enum, because column_title() indexes this
// table by the enum's value instead of searching the column member.
const std::array<ColumnName, kColumnCount>& column_names() {
  static const std::array<ColumnName, kColumnCount> table = {{
      {Column::date, "日付", "date|年月日|開催日"},
      {Column::course, "競馬場", "course|racecourse|場名|開催"},
      {Column::meeting_number, "回", "meeting|開催回"},
      {Column::day_number, "日目", "day|開催日目"},
      {Column::race_number, "R", "race|レース|レース番号|Ｒ"},
      {Column::race_id, "レースID", "race_id|raceid"},
      {Column::race_name, "レース名", "race_name"},
      {Column::start_time, "発走", "start|発走時刻"},
      {Column::course_text, "コース", "track|芝ダ距離"},
      {Column::distance, "距離", "distance"},
      {Column::surface, "芝ダ", "surface|芝・ダ|トラック"},
      {Column::direction, "回り", "direction"},
      {Column::going, "馬場", "going|馬場状態"},
      {Column::field_size, "頭数", "runners|field_size"},
      {Column::race_class, "クラス", "class|格"},
      {Column::condition, "条件", "condition|競走条件"},
      {Column::horse_number, "馬番", "number|horse_number"},
      {Column::horse_name, "馬名", "name|horse|horse_name"},
      {Column::finish, "着順", "finish|position|着"},
      {Column::time, "タイム", "time"},
      {Column::weight, "斤量", "weight"},
      {Column::popularity, "人気", "popularity"},
      {Column::odds, "単勝", "odds|単勝オッズ|win_odds"},
      {Column::horse_id, "馬ID", "horse_id|id"},
      {Column::bet_type, "券種", "bet|bet_type"},
      {Column::combination, "組番", "combination|組み合わせ"},
      {Column::payout, "払戻", "payout|払戻金"},
  }};
  return table;
}

std::string_view column_title(Column column) { return column_names()[static_cast<std::size_t>(column)].japanese; }

namespace {

// Both the map's keys and the header cells pass through here, which is what makes them comparable.
// The result is a lookup key, not text to show: the loop goes byte by byte and does not tell a
// letter from the second byte of a double-byte character.
std::string folded(std::string_view sjis_name) {
  std::string out(trimmed(sjis_name));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Every name and alias in Shift-JIS, folded, with its column.
const std::map<std::string, Column>& names_by_text() {
  static const std::map<std::string, Column> names = [] {
    std::map<std::string, Column> all;
    for (const ColumnName& entry : column_names()) {
      // emplace() leaves an existing key alone, so a name listed under two columns would belong to
      // the earlier entry.
      all.emplace(folded(sjis(entry.japanese)), entry.column);
      std::string_view aliases = entry.aliases;
      while (!aliases.empty()) {
        std::size_t bar = aliases.find('|');
        all.emplace(folded(sjis(aliases.substr(0, bar))), entry.column);
        // The last alias has no bar after it. Without this break, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would not end.
        if (bar == std::string_view::npos) break;
        aliases.remove_prefix(bar + 1);
      }
    }
    return all;
  }();
  return names;
}

}  // namespace

std::string_view trimmed(std::string_view field) {
  // Walked by characters, so that the second byte of a double-byte character is never taken for a blank.
  std::size_t first = field.size(), end = 0;
  for (std::size_t i = 0; i < field.size();) {
    const std::size_t length = sjis_char_length(field, i);
    const bool blank = length == 1 ? field[i] == ' ' || field[i] == '\t'
                                   : field[i] == '\x81' && field[i + 1] == '\x40';
    if (!blank) {
      // Only the first character that is not blank can lower first, while each one moves end: "
      // ab " gives first = 2 and end = 4. In a field of blanks neither moves, so first >= end
      // yields an empty view.
      first = std::min(first, i);
      end = i + length;
    }
    i += length;
  }
  return first >= end ? std::string_view() : field.substr(first, end - first);
}

ColumnMap::ColumnMap(const std::vector<std::string_view>& header) {
  const auto& names = names_by_text();
  for (std::size_t i = 0; i < header.size(); ++i) {
    auto found = names.find(folded(header[i]));
    if (found == names.end()) continue;
    auto& slot = index_[static_cast<std::size_t>(found->second)];
    // With the header 競馬場, 日付, 開催 the course gets index 0 here and second index 2 below; a third
    // column of that meaning would be ignored.
    if (!slot) slot = i;  // the first of two columns of one meaning is read
    else if (auto& second = second_index_[static_cast<std::size_t>(found->second)]; !second) second = i;
  }
}

std::string_view ColumnMap::second_field(const std::vector<std::string_view>& row, Column column) const {
  const auto& at = second_index_[static_cast<std::size_t>(column)];
  if (!at || *at >= row.size()) return {};
  return trimmed(row[*at]);
}

std::string_view ColumnMap::field(const std::vector<std::string_view>& row, Column column) const {
  const auto& at = index_[static_cast<std::size_t>(column)];
  if (!at || *at >= row.size()) return {};
  return trimmed(row[*at]);
}

}  // namespace pavu::import
