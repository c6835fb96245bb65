/*
 * Reads win and quinella payouts from CSV and looks them up by date, racecourse number and race
 * number. Both readers pass each row to read_into, which takes the first row as the header and
 * files the later ones under their race. Rows of other tickets or of tracks outside the JRA are
 * passed over, while a field that can't be read throws with the file's shown name and the line, so
 * that no partly read table is returned.
 */
#include "tools/backtest/payout_table.h"

#include <optional>
#include <stdexcept>

#include "common/sjis.h"
#include "tools/import/csv_reader.h"
#include "tools/import/modern_terms.h"
#include "tools/import/race_table.h"
#include "tools/import/table_columns.h"

namespace pavu::backtest {

namespace {

using import::Column;

// Accepts digits only, with no sign or space; leading zeros are allowed, so "06" is 6. The limit
// of 9 digits keeps the value at most 999,999,999, within a 32-bit int, so the loop can't
// overflow.
std::optional<int> whole(std::string_view text, int min, int max) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

// 1,230 or 1230円 or ¥1230: yen.
std::optional<long> yen_of(std::string_view field) {
  static const std::string en = sjis("円"), yen_sign = sjis("¥"), wide_yen = sjis("￥");
  std::string text = import::narrowed(field), digits;
  std::string_view rest = text;
  // At most one currency sign is removed from the front. The backslash counts as one because
  // Japanese encodings commonly show that byte as a yen sign.
  if (rest.starts_with(yen_sign)) rest.remove_prefix(yen_sign.size());
  else if (rest.starts_with(wide_yen)) rest.remove_prefix(wide_yen.size());
  else if (rest.starts_with('\\')) rest.remove_prefix(1);
  if (rest.ends_with(en)) rest.remove_suffix(en.size());
  // Commas are dropped wherever they stand, so "1,230円" becomes 1230; any other character left
  // over makes whole() refuse the field.
  for (char c : rest)
    if (c != ',') digits += c;
  // Payouts are per 100 yen staked, so an amount below 100 is refused as a misread field.
  std::optional<int> value = whole(digits, 100, 999999999);
  if (!value) return std::nullopt;
  return *value;
}

// The caller keeps columns from row to row: while it is empty the row is the header, and from then
// on it tells where each field stands.
void read_into(std::map<std::tuple<int, int, int>, RacePayouts>& races, const std::string& shown,
               const import::CsvRow& row, std::optional<import::ColumnMap>& columns) {
  if (!columns) {
    columns.emplace(row.fields);
    for (Column needed : {Column::date, Column::bet_type, Column::combination, Column::payout})
      if (!columns->has(needed))
        throw std::runtime_error(shown + ":" + std::to_string(row.line) + ": the header row has no column " +
                                 std::string(import::column_title(needed)));
    // A race can be named in two ways, by its id alone or by racecourse and race number together;
    // one of the two must be complete.
    if (!columns->has(Column::race_id) && (!columns->has(Column::course) || !columns->has(Column::race_number)))
      throw std::runtime_error(shown + ":" + std::to_string(row.line) + ": the header row has no column 競馬場 and R, nor レースID");
    return;
  }
  auto field = [&](Column column) { return columns->field(row.fields, column); };
  // Always throws, so the code after each check can use the optional's value without testing it
  // again.
  auto fail = [&](Column column, const std::string& what) {
    throw std::runtime_error(shown + ":" + std::to_string(row.line) + ": " + std::string(import::column_title(column)) + ": " +
                             "\"" + sjis_to_utf8(field(column)) + "\" " + what);
  };
  // The date and racecourse read as the race tables' are, by the importer's rules.
  const std::optional<int> date = import::date_of(field(Column::date));
  if (!date) fail(Column::date, "is no date (2024/01/06, 2024-01-06 or 2024年1月6日)");
  int course = 0, race = 0;
  // The race id is preferred; a row where it is blank falls back on racecourse and race number.
  const std::string race_id = import::narrowed(field(Column::race_id));
  if (!race_id.empty()) {
    // Characters 5 and 6 give the racecourse and the last two the race: 202406010111 is course 6,
    // race 11. The length is tested first because substr throws when its start lies past the end.
    std::optional<int> c = race_id.size() == 12 ? whole(std::string_view(race_id).substr(4, 2), 1, 10) : std::nullopt;
    std::optional<int> r = race_id.size() == 12 ? whole(std::string_view(race_id).substr(10, 2), 1, 99) : std::nullopt;
    if (!c || !r) fail(Column::race_id, "is no race id of twelve digits at a JRA racecourse");
    course = *c;
    race = *r;
  } else {
    std::optional<import::CourseOfTable> at = import::course_of(field(Column::course));
    if (!at) fail(Column::course, "is no racecourse");
    if (at->course_number == 0) return;  // a track outside the JRA: no day of its is backtested
    course = at->course_number;
    std::string number = import::narrowed(field(Column::race_number));
    // Allows "11R" as well as "11".
    if (!number.empty() && (number.back() == 'R' || number.back() == 'r')) number.pop_back();
    std::optional<int> r = whole(number, 1, 999);
    if (!r) fail(Column::race_number, "is no race number");
    race = *r;
  }
  const std::string kind = import::narrowed(field(Column::bet_type));
  const bool win = kind == sjis("単勝") || kind == "win";
  const bool quinella = kind == sjis("馬連") || kind == "quinella";
  // Decided before the payout and combination are read, so rows of other tickets may hold forms
  // that the code below would refuse.
  if (!win && !quinella) {
    // Other tickets (複勝, ワイド, 馬単 …) are not bet on by the backtest.
    if (kind.empty()) fail(Column::bet_type, "is no kind of ticket (単勝 or 馬連)");
    return;
  }
  std::optional<long> yen = yen_of(field(Column::payout));
  if (!yen) fail(Column::payout, "is no payout in yen for 100 yen");
  const std::string numbers = import::narrowed(field(Column::combination));
  // The entry is created by the race's first win or quinella row. Later rows are appended, so a
  // dead heat can give a race several wins or quinellas, and a row given twice is also kept twice.
  RacePayouts& payouts = races[{*date, course, race}];
  if (win) {
    std::optional<int> number = whole(numbers, 1, 99);
    if (!number) fail(Column::combination, "is no horse number");
    payouts.wins.push_back({*number, *yen});
    return;
  }
  // Splits at the first - or =. In "3-7-9" the second part is "7-9", which whole() refuses, so
  // combinations of three are rejected.
  const std::size_t dash = numbers.find_first_of("-=");
  std::optional<int> a = dash == std::string::npos ? std::nullopt : whole(std::string_view(numbers).substr(0, dash), 1, 99);
  std::optional<int> b = dash == std::string::npos ? std::nullopt : whole(std::string_view(numbers).substr(dash + 1), 1, 99);
  if (!a || !b || *a == *b) fail(Column::combination, "is no pair of horse numbers (3-7)");
  // The smaller number is stored first, so "7-3" and "3-7" give the same pair and a lookup need
  // not try both orders.
  payouts.quinellas.push_back({{std::min(*a, *b), std::max(*a, *b)}, *yen});
}

}  // namespace

PayoutTable PayoutTable::read(const std::string& os_name, const std::string& shown) {
  PayoutTable table;
  std::optional<import::ColumnMap> columns;
  import::read_csv_file(os_name, shown, import::Encoding::automatic,
                        [&](const import::CsvRow& row) { read_into(table.races_, shown, row, columns); });
  return table;
}

// The same reading from bytes already in memory; shown serves only for the error messages of
// read_into.
PayoutTable PayoutTable::read_bytes(std::string_view bytes, const std::string& shown) {
  PayoutTable table;
  std::optional<import::ColumnMap> columns;
  import::read_csv_bytes(bytes, import::Encoding::automatic,
                         [&](const import::CsvRow& row) { read_into(table.races_, shown, row, columns); });
  return table;
}

// Returns null when no payout was kept for the race. The pointer leads into the table, so it is
// valid only as long as the table lives.
const RacePayouts* PayoutTable::find(int date, int course_number, int race_number) const {
  auto found = races_.find({date, course_number, race_number});
  return found == races_.end() ? nullptr : &found->second;
}

}  // namespace pavu::backtest
