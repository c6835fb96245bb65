/*
 * Turns the rows of race tables into days, races and runners that refer to each other by index.
 * Each row goes through read_row, which places it on a day, reads the runner, sets up the race if
 * the row is its first, and numbers the horse. A row that fails is reported through problem() and
 * spoils its day, or the days beside it when its own is unknown, while reading goes on. After the
 * last table finish() merges horses, sorts the runners and builds the ranges that runners_of()
 * returns, so it must run before those are used.
 */
#include "tools/import/race_table.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "common/meeting_code.h"
#include "common/racecourse.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "tools/import/modern_terms.h"

namespace pavu::import {

namespace {

// Stands in race_index_ in place of an index into races_ once a race's facts were refused, so that
// its later rows are dropped without a second message.
constexpr std::uint32_t kRefusedRace = 0xFFFFFFFF;
// Days hold 12 races; tables of made-up days number the other races of a horse's record after them.
constexpr int kLastRaceNumber = 999;

// Compares plain characters because the bytes of Shift-JIS text can be negative as char, which
// std::isdigit does not accept.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A whole number that is the whole text (after narrowing), from min to max.
std::optional<int> whole(std::string_view text, int min, int max) {
  // Nine digits at most keep the value below 1,000,000,000, so the sum below cannot overflow an
  // int. Longer numbers have to be checked in pieces, as read_row does with race ids.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

// A decimal number with at most one decimal, in tenths (55 → 550, 12.3 → 123).
std::optional<long> tenths(std::string_view text) {
  std::size_t point = text.find('.');
  // Without a point, substr(0, npos) takes the whole text as units and the decimals stay empty.
  std::string_view units = text.substr(0, point), decimals = point == std::string_view::npos ? "" : text.substr(point + 1);
  // Seven digits of units give at most 99,999,999 tenths, which fits a long of 32 bits too.
  if (units.empty() || units.size() > 7 || decimals.size() > 1) return std::nullopt;
  // A point must be followed by its decimal: "55." is refused, "55" and "55.0" both give 550.
  if (point != std::string_view::npos && decimals.empty()) return std::nullopt;
  long value = 0;
  for (char c : units) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  value *= 10;
  if (!decimals.empty()) {
    if (!is_digit(decimals[0])) return std::nullopt;
    value += decimals[0] - '0';
  }
  return value;
}

}  // namespace

// Reads either eight digits in a row or three numbers with separators, and lets the calendar check
// at the end judge both forms alike.
std::optional<int> date_of(std::string_view field) {
  static const std::string nen = sjis("年"), gatsu = sjis("月"), nichi = sjis("日");
  std::string text = narrowed(field);
  int parts[3] = {0, 0, 0};
  // whole() also accepts shorter numbers, so the length is checked as well; 20240106 then splits
  // into 2024, 1 and 6.
  if (whole(text, 0, 99999999) && text.size() == 8) {
    int n = *whole(text, 0, 99999999);
    parts[0] = n / 10000;
    parts[1] = n / 100 % 100;
    parts[2] = n % 100;
  } else {
    std::string_view rest = text;
    for (int k = 0; k < 3; ++k) {
      std::size_t digits = 0;
      while (digits < rest.size() && is_digit(rest[digits])) ++digits;
      std::optional<int> value = whole(rest.substr(0, digits), 0, 9999);
      // The year needs four digits, month and day one or two; a part with no digits has already
      // failed in whole(), which refuses empty text.
      if (!value || (k == 0 ? digits != 4 : digits > 2)) return std::nullopt;
      parts[k] = *value;
      rest.remove_prefix(digits);
      std::string_view separator = k == 0 ? nen : k == 1 ? gatsu : nichi;
      // A slash or dash may stand only after year and month. The sign after the day may be left
      // out, so 2024-01-06 ends with its last digit.
      if (k < 2 && (rest.starts_with('/') || rest.starts_with('-'))) rest.remove_prefix(1);
      else if (rest.starts_with(separator)) rest.remove_prefix(separator.size());
      else if (k < 2) return std::nullopt;
    }
    // Text after the day, such as a weekday or a time, makes the field no date.
    if (!rest.empty()) return std::nullopt;
  }
  const std::chrono::year_month_day day{std::chrono::year{parts[0]}, std::chrono::month{static_cast<unsigned>(parts[1])},
                                        std::chrono::day{static_cast<unsigned>(parts[2])}};
  // ok() refuses days that the calendar lacks, such as 2024/02/30, and a month or day of 0.
  if (!day.ok() || parts[0] < 1950 || parts[0] > 2049) return std::nullopt;
  return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

namespace {

// 1:34.5, 1.34.5 or 58.9 as minutes × 1000 + tenths of a second.
std::optional<int> time_of(std::string_view field) {
  std::string text = narrowed(field);
  std::string_view rest = text;
  int minutes = 0;
  std::size_t colon = rest.find(':');
  // In 1.34.5 the first of the two points does the work of the colon; 58.9 has one point and stays
  // plain seconds.
  if (colon == std::string_view::npos && std::count(rest.begin(), rest.end(), '.') == 2) colon = rest.find('.');
  if (colon != std::string_view::npos) {
    std::optional<int> m = whole(rest.substr(0, colon), 0, 9);
    if (!m) return std::nullopt;
    minutes = *m;
    rest.remove_prefix(colon + 1);
  }
  std::optional<long> seconds = tenths(rest);
  // After minutes the seconds must stay below 60.0; without them a time may be given in seconds
  // alone, so 94.5 is read like 1:34.5.
  if (!seconds || *seconds >= (colon != std::string_view::npos ? 600 : 6000)) return std::nullopt;
  long total = minutes * 600L + *seconds;
  if (total == 0 || total >= 6000) return std::nullopt;
  // 1:34.5 is 945 tenths: 945 / 600 gives 1 minute and 345 tenths remain, so the result is 1345.
  // The largest, 9:59.9, gives 9599 and fits the 16 bits of TableRunner::time.
  return static_cast<int>(total / 600 * 1000 + total % 600);
}

// The defaults describe an entry, and read_row uses them as they are for an empty finish field.
// The position stays 0 for every kind but finished.
struct Finish {
  RunnerKind kind = RunnerKind::entered;
  int position = 0;
};

// A finishing position (3, or 3(降) for a horse placed lower), 取消 or 除外, 中止 or 失格; empty for
// none.
std::optional<Finish> finish_of(std::string_view field) {
  // Held as a static so that the words are converted to Shift-JIS once and not for each row.
  static const std::pair<std::string, RunnerKind> words[] = {
      {sjis("取消"), RunnerKind::scratched},     {sjis("出走取消"), RunnerKind::scratched},
      {sjis("除外"), RunnerKind::scratched},     {sjis("競走除外"), RunnerKind::scratched},
      {sjis("中止"), RunnerKind::not_finished},  {sjis("競走中止"), RunnerKind::not_finished},
      {sjis("失格"), RunnerKind::not_finished},
  };
  std::string text = narrowed(field);
  for (const auto& [word, kind] : words)
    if (text == word) return Finish{kind, 0};
  std::size_t digits = 0;
  while (digits < text.size() && is_digit(text[digits])) ++digits;
  std::optional<int> position = whole(std::string_view(text).substr(0, digits), 1, 99);
  // Only an opening bracket may follow the number, and what stands in it is not read: 3(降) gives
  // position 3. Text without leading digits has no position and is refused.
  if (!position || (digits < text.size() && text[digits] != '(')) return std::nullopt;
  return Finish{RunnerKind::finished, *position};
}

// True for empty text too, since all_of holds over nothing; the caller then leaves the runner's
// value at 0, which means not known.
bool empty_or_dashes(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '-' || c == ' '; });
}

std::string utf8(std::string_view sjis_text) { return sjis_to_utf8(sjis_text); }

// Fields are Shift-JIS while messages are UTF-8, so a field has to pass through here before it is
// put into a message.
std::string quoted(std::string_view sjis_field) { return "\"" + utf8(sjis_field) + "\""; }

}  // namespace

// Two digits of the year, four of month and day and the racecourse's own digit make seven
// characters: 20240106 gives 24, 0106 and then the digit. The course number must be that of a
// known racecourse, as the lookup's result is used directly; read_row turns away course 0 before
// it makes a DayKey.
std::string day_code(const DayKey& day) {
  char code[16];
  std::snprintf(code, sizeof code, "%02d%04d%c", day.date / 10000 % 100 % 100, day.date % 10000 % 10000,
                racecourse_by_course_number(day.course_number)->digit);
  return std::string(code, 7);
}

std::string day_text(const DayKey& day) { return sjis_to_utf8(meeting_day_text(day_code(day))); }

namespace {

// The order matters: only a day that was not spoiled before becomes unnamed. One already spoiled
// has either been named in a message or carries the flag already.
void spoil_unnamed(TableDay& day) {
  if (!day.spoiled) day.spoiled_unnamed = true;
  day.spoiled = true;
}

}  // namespace

// What read_row remembers from one row to the next of a single table. Each table starts with a
// fresh one, so it needs its own header row and a bad row never spoils days across two tables.
struct RaceTable::FileState {
  std::uint16_t file = 0;
  std::string shown;
  // Empty until the first row is read. After a refused header it holds a map without columns,
  // which makes read_row skip the remaining rows.
  std::optional<ColumnMap> columns;
  // A row whose day cannot be told spoils the days of the rows around it.
  bool spoil_next = false;
  // Points at a key inside days_; a std::map does not move its elements when others are added, so
  // the pointer stays good.
  const DayKey* last_day = nullptr;
  std::uint32_t order_base = 0;
};

// Counts and reports one problem. With a day, the message says that the day is not written and the
// day no longer counts as unnamed; setting `spoiled` is left to the caller.
void RaceTable::problem(const FileState& state, std::size_t line, std::string_view column, const std::string& what,
                        const DayKey* day) {
  ++problems_;
  std::string text = state.shown + ":" + std::to_string(line) + ": ";
  if (!column.empty()) text += std::string(column) + ": ";
  text += what;
  if (day) {
    text += "; " + day_text(*day) + " is not written";
    days_[*day].spoiled_unnamed = false;
  }
  report_(text);
}

// The estimate is capped at 2^28 rows, so a huge byte count cannot ask for unbounded room. A table
// of 6,000,000 bytes gets room for 100,016 rows; a wrong estimate costs only copying, as the
// vectors still grow.
void RaceTable::reserve_for(std::uintmax_t table_bytes) {
  // A row takes 60 bytes of a table or more; a race has a row or more.
  const std::size_t rows = static_cast<std::size_t>(std::min<std::uintmax_t>(table_bytes / 60 + 16, std::uintmax_t{1} << 28));
  runners_.reserve(rows);
  races_.reserve(rows);
}

void RaceTable::read_file(const std::string& os_name, const std::string& shown, Encoding encoding) {
  FileState state;
  // Taken before the name is added, so it is the index of that name in files_, which finish() uses
  // to name the table in its messages.
  state.file = static_cast<std::uint16_t>(files_.size());
  state.shown = shown;
  files_.push_back(shown);
  read_csv_file(os_name, shown, encoding, [&](const CsvRow& row) { read_row(state, row); });
  // The first row always sets the columns, so if they are still empty no row arrived at all.
  if (!state.columns) problem(state, 1, {}, "the table is empty: it has no header row", nullptr);
}

void RaceTable::read_bytes(std::string_view bytes, const std::string& shown, Encoding encoding) {
  FileState state;
  state.file = static_cast<std::uint16_t>(files_.size());
  state.shown = shown;
  files_.push_back(shown);
  read_csv_bytes(bytes, encoding, [&](const CsvRow& row) { read_row(state, row); });
  if (!state.columns) problem(state, 1, {}, "the table is empty: it has no header row", nullptr);
}

// The steps depend on each other: until the day is known a failure goes through `unplaced`,
// afterwards through `bad`, and while the race is set up through `refuse`. The runner is stored by
// the last statement, so a return before it leaves no runner behind.
void RaceTable::read_row(FileState& state, const CsvRow& row) {
  if (!state.columns && row.bad_text_field) {
    // A header that is no UTF-8 text finds no column; say why rather than name a column as missing.
    problem(state, row.line, {}, "the header row holds bytes that are no UTF-8 text (a table in code page 932 is read with --encoding cp932)",
            nullptr);
    // Setting a map without columns also keeps the next row from being taken for a header, and the
    // table from being reported as empty.
    state.columns.emplace(std::vector<std::string_view>{});  // no row of this table is read
    return;
  }
  if (!state.columns) {
    state.columns.emplace(row.fields);
    const ColumnMap& c = *state.columns;
    std::string missing;
    // A race id can stand in for both the racecourse and the race number, but not for the date.
    // Only the first missing column is named; the other columns are judged row by row where they
    // are needed.
    if (!c.has(Column::date)) missing = "日付";
    else if (!c.has(Column::course) && !c.has(Column::race_id)) missing = "競馬場";
    else if (!c.has(Column::race_number) && !c.has(Column::race_id)) missing = "R";
    else if (!c.has(Column::horse_name)) missing = "馬名";
    if (!missing.empty()) {
      problem(state, row.line, {}, "the header row has no column " + missing + " (see pavu-import --help for the columns)",
              nullptr);
      state.columns.emplace(std::vector<std::string_view>{});  // no row of this table is read
    }
    return;
  }
  const ColumnMap& c = *state.columns;
  if (!c.has(Column::date)) return;
  auto field = [&](Column column) { return c.field(row.fields, column); };
  // The row may belong to the day before it or the day after it, so both are spoiled: the last day
  // now, the next one when a later row is placed.
  auto unplaced = [&](Column column, const std::string& what) {
    problem(state, row.line, column_title(column), what, nullptr);
    if (state.last_day) spoil_unnamed(days_[*state.last_day]);
    state.spoil_next = true;
  };
  if (row.bad_text_field) {
    std::string_view column;
    // Finds the title of the column at the bad field's position; for a column the program does not
    // know it stays empty and the message leaves it out.
    for (const ColumnName& name : column_names())
      if (c.index(name.column) == *row.bad_text_field) column = name.japanese;
    problem(state, row.line, column, "bytes that are no UTF-8 text (a table in code page 932 is read with --encoding cp932)",
            nullptr);
    if (state.last_day) spoil_unnamed(days_[*state.last_day]);
    state.spoil_next = true;
    return;
  }

  // The day: date and racecourse (by name, by the 1回中山1日 form, or from a race id).
  std::optional<int> date = date_of(field(Column::date));
  if (!date) return unplaced(Column::date, quoted(field(Column::date)) + " is no date (2024/01/06, 2024-01-06 or 2024年1月6日)");
  std::optional<CourseOfTable> course = course_of(field(Column::course));
  if (course && course->meeting_number == 0) {
    // A table may name the racecourse in one column and give the 1回中山1日 form in another.
    const std::optional<CourseOfTable> other = course_of(c.second_field(row.fields, Column::course));
    // The second field counts only if it names the same racecourse; otherwise the meeting and day
    // numbers of another track would be taken over.
    if (other && other->course_number == course->course_number) {
      course->meeting_number = other->meeting_number;
      course->day_number = other->day_number;
    }
  }
  int race_number = 0;
  std::string race_id(narrowed(field(Column::race_id)));
  if (!race_id.empty()) {
    // Checked as nine digits and three because whole() refuses more than nine; once this has
    // passed, the std::stoi calls below cannot fail.
    if (race_id.size() != 12 || !whole(race_id.substr(0, 9), 0, 999999999) || !whole(race_id.substr(9), 0, 999))
      return unplaced(Column::race_id, quoted(field(Column::race_id)) + " is no race id of twelve digits");
    // Counting from 0, digits 4 and 5 are the racecourse, 6 and 7 the meeting, 8 and 9 the day, 10
    // and 11 the race: 202406010111 is course 6, meeting 1, day 1, race 11.
    int code = std::stoi(race_id.substr(4, 2));
    // A racecourse named in its own column goes before the one in the id. A code outside 1 to 10
    // becomes 0, a track outside the JRA.
    if (!course) course = CourseOfTable{code >= 1 && code <= 10 ? code : 0, 0, 0};
    // The meeting and day of the id replace those read from the course field.
    course->meeting_number = std::stoi(race_id.substr(6, 2));
    course->day_number = std::stoi(race_id.substr(8, 2));
    race_number = std::stoi(race_id.substr(10, 2));
  }
  if (!course) return unplaced(Column::course, "no racecourse");
  if (course->course_number == 0) {
    // A track outside the JRA: its races stand in no horse record and its day is not written.
    std::string where = std::to_string(*date) + " " + std::string(field(Column::course));
    // Sets, because every runner's row of such a race comes by here and the day and race should
    // count once. The return leaves last_day and spoil_next alone, so a pending spoil waits for
    // the next row that has a day.
    outside_days_.insert(where);
    outside_races_.insert(where + " " + std::string(field(Column::race_number)) + race_id);
    return;
  }
  const DayKey key{*date, course->course_number};
  TableDay& day = days_[key];
  // The address of the key within the map, not of the local `key`, because last_day keeps it after
  // this call ends.
  const DayKey* day_key = &days_.find(key)->first;
  if (state.spoil_next) {
    spoil_unnamed(day);
    state.spoil_next = false;
  }
  state.last_day = day_key;
  // Names the day in the message and marks it as spoiled; the caller returns at once, so the row
  // adds no runner.
  auto bad = [&](Column column, const std::string& what) {
    problem(state, row.line, column_title(column), what, day_key);
    day.spoiled = true;
  };

  if (race_id.empty()) {
    std::string text = narrowed(field(Column::race_number));
    // Lets 11R stand for 11. The column is read only when there is no race id.
    if (!text.empty() && (text.back() == 'R' || text.back() == 'r')) text.pop_back();
    std::optional<int> number = whole(text, 1, kLastRaceNumber);
    if (!number) return bad(Column::race_number, quoted(field(Column::race_number)) + " is no race number from 1 to 999");
    race_number = *number;
  }

  // The runner.
  TableRunner runner;
  runner.file = state.file;
  runner.line = static_cast<std::uint32_t>(row.line);
  // Counts stored runners over all tables, so it follows row order even across files; finish()
  // falls back on it when horse numbers do not decide.
  runner.order = static_cast<std::uint32_t>(runners_.size());
  const std::string_view name = field(Column::horse_name);
  if (name.empty()) return bad(Column::horse_name, "no horse name");
  if (name.size() > runner.name.size())
    return bad(Column::horse_name, quoted(name) + " is longer than 18 bytes (nine double-byte characters)");
  {
    static const std::string wide_blank = sjis("　");
    std::string padded(name);
    while (padded.size() + 2 <= runner.name.size()) padded += wide_blank;
    // Full-width blanks take two bytes each, so a name of odd length ends one byte short: 9 bytes
    // and four blanks make 17, and one plain space fills the 18th.
    padded.resize(runner.name.size(), ' ');
    std::copy(padded.begin(), padded.end(), runner.name.begin());
  }
  const std::string number_text = narrowed(field(Column::horse_number));
  if (!number_text.empty()) {
    std::optional<int> number = whole(number_text, 1, 99);
    if (!number) return bad(Column::horse_number, quoted(field(Column::horse_number)) + " is no horse number from 1 to 99");
    runner.number = static_cast<std::uint8_t>(*number);
  }
  const std::string_view finish_field = field(Column::finish), time_field = field(Column::time);
  std::optional<Finish> finish = finish_field.empty() ? Finish{} : finish_of(finish_field);
  if (!finish)
    return bad(Column::finish, quoted(finish_field) + " is no finishing position (a number, 取消, 除外, 中止 or 失格)");
  runner.kind = finish->kind;
  if (runner.kind == RunnerKind::entered) day.has_entries = true;
  runner.position = static_cast<std::uint8_t>(finish->position);
  // A time without a position fits neither an entry nor a result, so the row is refused rather
  // than guessed at.
  if (runner.kind == RunnerKind::entered && !time_field.empty())
    return bad(Column::finish, "a time without a finishing position");
  // Only a finisher needs a time; for a horse that was stopped, disqualified or scratched the time
  // field is not looked at.
  if (runner.kind == RunnerKind::finished) {
    std::optional<int> time = time_of(time_field);
    if (!time) return bad(Column::time, quoted(time_field) + " is no finishing time (1:34.5)");
    runner.time = static_cast<std::uint16_t>(*time);
  }
  // Horses that ran must have a weight and a going; for entries and scratched horses both may
  // still be missing.
  const bool ran = runner.kind == RunnerKind::finished || runner.kind == RunnerKind::not_finished;
  const std::string weight = narrowed(field(Column::weight));
  if (!weight.empty()) {
    std::optional<long> kg = tenths(weight);
    // In tenths, so 30.0 to 99.9 kg.
    if (!kg || *kg < 300 || *kg > 999) return bad(Column::weight, quoted(field(Column::weight)) + " is no weight carried (55 or 55.0)");
    runner.weight = static_cast<std::uint16_t>(*kg);
  } else if (ran) {
    return bad(Column::weight, "no weight carried");
  }
  const std::string popularity = narrowed(field(Column::popularity));
  if (!empty_or_dashes(popularity)) {
    std::optional<int> order = whole(popularity, 1, 99);
    if (!order) return bad(Column::popularity, quoted(field(Column::popularity)) + " is no popularity order");
    runner.popularity = static_cast<std::uint8_t>(*order);
  }
  const std::string odds = narrowed(field(Column::odds));
  if (!empty_or_dashes(odds)) {
    std::optional<long> value = tenths(odds);
    // In tenths, so odds from 1.0 to 9999.9; 12.3 is kept as 123.
    if (!value || *value < 10 || *value > 99999) return bad(Column::odds, quoted(field(Column::odds)) + " is no win odds (12.3)");
    runner.odds = static_cast<std::uint32_t>(*value);
  }

  // The race: its facts are read from its first row.
  const std::uint64_t race_key = static_cast<std::uint64_t>(*date) * 100000 + static_cast<std::uint64_t>(key.course_number) * 1000 +
                                 static_cast<std::uint64_t>(race_number);
  // The key sets date, course and race number side by side: 20240106, course 5, race 11 gives
  // 2024010605011, and a race number of up to 999 cannot reach the course digits. The index is
  // entered before the race exists, so each failure below must replace it with kRefusedRace, or
  // later rows would point at a race that was never stored.
  auto [found, added] = race_index_.try_emplace(race_key, static_cast<std::uint32_t>(races_.size()));
  if (added) {
    TableRace race;
    race.date = *date;
    race.course_number = key.course_number;
    race.race_number = race_number;
    race.meeting_number = course->meeting_number;
    race.day_number = course->day_number;
    // The separate column is asked only when neither the course field nor the race id gave the
    // number.
    if (race.meeting_number == 0 && c.has(Column::meeting_number)) {
      std::string text = narrowed(field(Column::meeting_number));
      if (!text.empty()) {
        std::optional<int> n = whole(text, 1, 99);
        if (!n) { found->second = kRefusedRace; return bad(Column::meeting_number, quoted(field(Column::meeting_number)) + " is no meeting number"); }
        race.meeting_number = *n;
      }
    }
    if (race.day_number == 0 && c.has(Column::day_number)) {
      std::string text = narrowed(field(Column::day_number));
      if (!text.empty()) {
        std::optional<int> n = whole(text, 1, 99);
        if (!n) { found->second = kRefusedRace; return bad(Column::day_number, quoted(field(Column::day_number)) + " is no day number"); }
        race.day_number = *n;
      }
    }
    // `found` is copied as an iterator, which still refers to the same entry of race_index_, so
    // the mark is seen by the race's later rows.
    auto refuse = [&, found = found](Column column, const std::string& what) {
      found->second = kRefusedRace;
      bad(column, what);
    };
    const std::string start = narrowed(field(Column::start_time));
    if (!start.empty()) {
      std::size_t colon = start.find(':');
      std::optional<int> hour = colon == std::string::npos ? std::nullopt : whole(std::string_view(start).substr(0, colon), 0, 23);
      std::optional<int> minute = colon == std::string::npos ? std::nullopt : whole(std::string_view(start).substr(colon + 1), 0, 59);
      // The colon and two digits of minutes make three characters: 10:05 passes, 10:5 does not.
      // Without a colon the hour is empty and the test ends before the subtraction.
      if (!hour || !minute || start.size() - colon != 3) return refuse(Column::start_time, quoted(field(Column::start_time)) + " is no start time (10:05)");
      race.start_hour = *hour;
      race.start_minute = *minute;
    }
    const std::string race_name(cut_whole_chars(field(Column::race_name), 60));
    // Surface, direction and distance: one course field (芝1600), or a distance with a surface apart.
    std::optional<CourseShape> shape;
    Column shape_column = c.has(Column::course_text) ? Column::course_text : Column::distance;
    shape = course_shape_of(field(shape_column));
    if (!shape) return refuse(shape_column, quoted(field(shape_column)) + " is no course (芝1600, ダ1200, 障3000)");
    // A course such as 芝1600 brings its surface along; a bare distance takes it from the surface
    // column.
    if (!shape->surface && c.has(Column::surface)) shape->surface = surface_of(field(Column::surface));
    if (!shape->surface) {
      Column column = c.has(Column::surface) ? Column::surface : shape_column;
      return refuse(column, quoted(field(column)) + " says no surface (芝, ダ or 障)");
    }
    const std::string_view condition = field(Column::condition);
    const bool steeplechase = *shape->surface == Surface::steeplechase || says_steeplechase(condition);
    // The condition can make a race a steeplechase although its course field names another
    // surface, so this has to come before the track code is worked out.
    if (steeplechase) shape->surface = Surface::steeplechase;
    // A direction in its own column replaces the one read from the course text.
    if (c.has(Column::direction) && !field(Column::direction).empty()) {
      std::optional<Direction> direction = direction_of(field(Column::direction));
      if (!direction) return refuse(Column::direction, quoted(field(Column::direction)) + " is no direction (左, 右 or 直線)");
      shape->direction = *direction;
    }
    race.metres = shape->metres;
    race.track = track_code(*shape->surface, shape->direction, shape->outer, key.course_number);
    const std::string_view going = field(Column::going);
    if (!going.empty()) {
      std::optional<int> code = going_code(going);
      if (!code) return refuse(Column::going, quoted(going) + " is no going (良, 稍重, 重 or 不良)");
      race.going = *code;
    } else if (ran) {
      // An entry as first row may leave the going at 0; a later row with a result is then caught
      // by the check after the race is found.
      return refuse(Column::going, "no going for a race with results");
    }
    std::optional<int> breed = breed_and_age_code(condition, *date / 10000);
    if (!breed && steeplechase) {
      // A steeplechase whose condition gives the age alone (3歳以上) reads as 障害3歳以上.
      breed = breed_and_age_code(sjis("障害") + std::string(condition), *date / 10000);
    }
    if (!breed)
      return refuse(Column::condition, quoted(condition) + (*date >= 20010101 ? " is no age condition (2歳, 3歳, 3歳以上, 4歳以上)"
                                                                               : " is no age condition of the old count (3歳, 4歳, 4歳以上, 5歳以上)"));
    race.breed_and_age = *breed;
    {
      const std::string text = race_name.empty() ? std::string(cut_whole_chars(condition, 60)) : race_name;
      // Equal texts share one index. A new text gets the current size of texts_ as its index,
      // which is how the next line knows that it must be added.
      race.text = text_index_.try_emplace(text, static_cast<std::uint32_t>(texts_.size())).first->second;
      if (race.text == texts_.size()) texts_.push_back(text);
    }
    const std::string_view class_field = field(Column::race_class);
    std::optional<std::string> code = class_field.empty() ? std::nullopt : class_code(class_field);
    // The class column is tried twice, the second time with the flag set. The condition and then
    // the race name are asked only when that column is empty, so a class that is filled in but
    // unknown is refused and not covered up by a guess from elsewhere.
    if (!code && !class_field.empty()) code = class_code(class_field, true);
    if (!code && class_field.empty()) code = class_code(condition, true);
    if (!code && class_field.empty()) code = class_code(race_name, true);
    // A steeplechase may go without a class; its code then stays three blanks.
    if (!code && !steeplechase)
      return refuse(Column::race_class, quoted(class_field) + " is no class (新馬, 未勝利, 1勝クラス, 2勝クラス, 3勝クラス, オープン, G1 …)");
    if (code) std::copy_n(code->begin(), race.class_code.size(), race.class_code.begin());
    const std::string size = narrowed(field(Column::field_size));
    if (!size.empty()) {
      std::optional<int> n = whole(size, 1, 99);
      if (!n) return refuse(Column::field_size, quoted(field(Column::field_size)) + " is no number of runners");
      race.field_size = *n;
    }
    // No other race was stored since the index was taken, so the race lands exactly at
    // found->second, and a refused race leaves no gap.
    races_.push_back(std::move(race));
    day.races.push_back(found->second);
  }
  // The rows of a race whose facts could not be read: its day is spoiled and said so once.
  if (found->second == kRefusedRace) return;
  TableRace& race = races_[found->second];
  // Needed for rows after the first: the race may have been set up by an entry without a going.
  if (ran && race.going == 0) return bad(Column::going, "no going for a race with results");
  runner.race = found->second;
  if (runner.kind != RunnerKind::scratched) ++race.starters;

  // The horse: by its id where the table gives one, else by its name.
  const std::string_view id = field(Column::horse_id);
  // The prefix keeps an id and a name with the same characters apart, and tells finish() which
  // horses are known only by name.
  std::string horse_key = id.empty() ? "n" + std::string(name) : "i" + std::string(id);
  runner.horse = horse_ids_.try_emplace(std::move(horse_key), static_cast<std::uint32_t>(horse_ids_.size())).first->second;
  // A new horse's number equals the size of this list, so the list grows by one with each new
  // horse and stays in step with horse_ids_.
  if (runner.horse >= horse_has_id_.size()) horse_has_id_.push_back(!id.empty());
  if (!id.empty()) {
    auto [named, fresh] = horse_of_name_.try_emplace(std::string(name), runner.horse);
    // A second id under the same name marks the name as shared, and it stays so, since no horse
    // has the number kManyHorses.
    if (!fresh && named->second != runner.horse) named->second = kManyHorses;
  }
  runners_.push_back(runner);
}

void RaceTable::finish() {
  // A horse known only by its name is the horse of that name known by its id, where one id bears it;
  // where several do, its rows stay a horse of their own.
  std::vector<std::uint32_t> same_horse(horse_ids_.size());
  // Every horse starts as itself, so the renumbering below changes only those that were linked.
  for (std::uint32_t h = 0; h < same_horse.size(); ++h) same_horse[h] = h;
  bool linked = false;
  for (const auto& [key, horse] : horse_ids_) {
    if (key.front() != 'n') continue;
    const auto named = horse_of_name_.find(key.substr(1));
    if (named == horse_of_name_.end() || named->second == kManyHorses) continue;
    // If name-only horse 7 has the name that id horse 3 alone bears, its runners become horse 3
    // and number 7 is left without rows.
    same_horse[horse] = named->second;
    linked = true;
  }
  if (linked)
    for (TableRunner& runner : runners_) runner.horse = same_horse[runner.horse];
  // Swapping with an empty map gives the memory back, which clear() need not do.
  std::unordered_map<std::string, std::uint32_t>().swap(horse_of_name_);

  // What only the reading needed goes: the horses are known by their numbers from now on.
  horse_count_ = horse_ids_.size();
  std::unordered_map<std::string, std::uint32_t>().swap(horse_ids_);
  std::unordered_map<std::uint64_t, std::uint32_t>().swap(race_index_);
  std::unordered_map<std::string, std::uint32_t>().swap(text_index_);
  // Runners by race, then horse number (rows without one after those with), then row order.
  std::sort(runners_.begin(), runners_.end(), [](const TableRunner& a, const TableRunner& b) {
    if (a.race != b.race) return a.race < b.race;
    // 1000 is above every horse number, which ends at 99, so rows without one come last.
    const int na = a.number ? a.number : 1000, nb = b.number ? b.number : 1000;
    if (na != nb) return na < nb;
    // std::sort does not keep equal elements in order, so row order is compared outright.
    return a.order < b.order;
  });
  race_begin_.assign(races_.size() + 1, runners_.size());
  // Going backwards, the last write for each race is its first runner.
  for (std::size_t i = runners_.size(); i-- > 0;) race_begin_[runners_[i].race] = i;
  // A race without runners takes the start of the next one and so gets an empty range: 3, 0 and 2
  // runners give the starts 0, 3, 3 and the end 5.
  for (std::size_t r = races_.size(); r-- > 0;) race_begin_[r] = std::min(race_begin_[r], race_begin_[r + 1]);
  // Serves only to carry the table's name into problem().
  FileState state;
  std::vector<std::pair<std::uint32_t, std::size_t>> horses;
  for (std::uint32_t r = 0; r < races_.size(); ++r) {
    const TableRace& race = races_[r];
    const DayKey key{race.date, race.course_number};
    TableDay& day = days_[key];
    const DayKey* day_key = &days_.find(key)->first;
    auto [first, last] = runners_of(r);
    horses.clear();
    for (std::size_t i = first; i < last; ++i) {
      const TableRunner& runner = runners_[i];
      state.shown = files_[runner.file];
      // The sort put equal numbers side by side, so comparing neighbours finds them; 0 means not
      // given and may repeat.
      if (i > first && runner.number != 0 && runner.number == runners_[i - 1].number) {
        problem(state, runner.line, "馬番", "horse number " + std::to_string(runner.number) + " is given twice in race " +
                                               std::to_string(race.race_number), day_key);
        day.spoiled = true;
      }
      horses.emplace_back(runner.horse, i);
    }
    // Brings the rows of one horse together, whatever their horse numbers. This comes after the
    // merge above, so a horse given once by id and once by name alone is found too.
    std::sort(horses.begin(), horses.end());
    for (std::size_t k = 1; k < horses.size(); ++k)
      if (horses[k].first == horses[k - 1].first) {
        const TableRunner& runner = runners_[std::max(horses[k].second, horses[k - 1].second)];
        state.shown = files_[runner.file];
        // The padding added in read_row is taken off from the end: first the plain space, then the
        // full-width blanks, which are three bytes each in UTF-8.
        std::string name = sjis_to_utf8(std::string_view(runner.name.data(), runner.name.size()));
        while (name.ends_with(" ")) name.pop_back();
        while (name.ends_with("\u3000")) name.resize(name.size() - 3);
        problem(state, runner.line, "馬名",
                "\"" + name + "\" is entered twice in race " + std::to_string(race.race_number) +
                    (horse_has_id_[runner.horse]
                         ? " (under one 馬ID)"
                         : " (two horses of one name are told apart by a 馬ID column)"),
                day_key);
        day.spoiled = true;
      }
  }
  // Released only now because the message above still asks whether a horse was known by an id.
  std::vector<bool>().swap(horse_has_id_);
  // Only the index lists of the days are sorted. races_ itself must stay in reading order, since
  // the runners and race_begin_ refer to it by position.
  for (auto& [key, day] : days_)
    std::sort(day.races.begin(), day.races.end(),
              [&](std::uint32_t a, std::uint32_t b) { return races_[a].race_number < races_[b].race_number; });
}

}  // namespace pavu::import
