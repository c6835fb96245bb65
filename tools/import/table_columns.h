// The columns of a race table, found by the names in its header row: the Japanese names the sites'
// tables use, or an English alias, in any order; columns of other names are not read.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pavu::import {

enum class Column {
  date, course, meeting_number, day_number, race_number, race_id, race_name, start_time, course_text, distance,
  surface, direction, going, field_size, race_class, condition, horse_number, horse_name, finish, time, weight,
  popularity, odds, horse_id,
  // The payouts table of the backtest.
  bet_type, combination, payout,
};
inline constexpr std::size_t kColumnCount = static_cast<std::size_t>(Column::payout) + 1;

struct ColumnName {
  Column column;
  std::string_view japanese;  // UTF-8 here; the name a table's header gives
  std::string_view aliases;   // other names, Japanese or English, separated by '|'
};

// The one table of column names, in the order the README lists them.
const std::array<ColumnName, kColumnCount>& column_names();

// The Japanese name of a column, as messages name it (UTF-8).
std::string_view column_title(Column column);

// Where each column stands in a header row (Shift-JIS fields): blanks around a name and letter case
// of an English alias do not matter.
class ColumnMap {
 public:
  explicit ColumnMap(const std::vector<std::string_view>& header);
  std::optional<std::size_t> index(Column column) const { return index_[static_cast<std::size_t>(column)]; }
  bool has(Column column) const { return index(column).has_value(); }
  // The field of the column in a row; empty when the table has no such column or the row is short.
  std::string_view field(const std::vector<std::string_view>& row, Column column) const;
  // The field of the second column of that meaning (a table giving both 競馬場 and the 1回中山1日 form);
  // empty when there is none.
  std::string_view second_field(const std::vector<std::string_view>& row, Column column) const;

 private:
  std::array<std::optional<std::size_t>, kColumnCount> index_{}, second_index_{};
};

// A field without the blanks (ASCII and full-width) around it.
std::string_view trimmed(std::string_view sjis_field);

}  // namespace pavu::import
