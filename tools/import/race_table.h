// The rows of one or more race tables, read into races and runners: one row per runner per race. A row
// that cannot be read is reported (file, line, column, what is wrong) and spoils the meeting day it
// belongs to; a race at a track outside the ten JRA racecourses is counted and left out.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/import/csv_reader.h"
#include "tools/import/table_columns.h"

namespace pavu::import {

// What became of a runner in its race.
enum class RunnerKind : std::uint8_t {
  entered,       // an entry: no finishing position and no time yet
  finished,      // a finishing position and a time
  not_finished,  // 中止 or 失格: ran, without a placing
  scratched,     // 取消 or 除外: did not run
};

struct TableRace {
  int date = 0;            // YYYYMMDD
  int course_number = 0;   // 1 to 10
  int race_number = 0;
  int meeting_number = 0, day_number = 0;  // 0 when the table does not say
  int start_hour = 0, start_minute = 0;
  // The race's name (Shift-JIS, at most 60 bytes), or its condition as the table writes it when it has
  // none: an index into the table's texts, which many races share.
  std::uint32_t text = 0;
  int metres = 0;
  int track = 0;
  int going = 0;           // 0 when the table does not say
  int breed_and_age = 0;
  std::array<char, 3> class_code{' ', ' ', ' '};  // three characters, blank when the race has none
  int field_size = 0;      // 頭数 as the table gives it, 0 when it does not
  int starters = 0;        // runners that were not scratched
};

struct TableRunner {
  std::uint32_t race = 0;   // index into races
  std::uint32_t horse = 0;  // index of the horse: by 馬ID where the table has one, else by name
  std::uint32_t order = 0;  // row order over all tables
  std::uint32_t line = 0;
  std::uint16_t file = 0;
  std::uint8_t number = 0;  // 馬番, 0 when not given
  RunnerKind kind = RunnerKind::entered;
  std::uint8_t position = 0, popularity = 0;
  std::uint16_t weight = 0;  // tenths of a kilogram
  std::uint16_t time = 0;    // minutes × 1000 + tenths of a second
  std::uint32_t odds = 0;    // tenths; 0 when not known
  std::array<char, 18> name{};  // Shift-JIS, padded with full-width blanks
};

// A meeting day: date and racecourse.
struct DayKey {
  int date = 0;
  int course_number = 0;
  auto operator<=>(const DayKey&) const = default;
};

struct TableDay {
  std::vector<std::uint32_t> races;  // indexes into races, in race-number order once finished
  bool spoiled = false;              // a row of the day could not be read
  // Spoiled by a row beside its rows whose own day could not be told, and named by no line yet.
  bool spoiled_unnamed = false;
  bool has_entries = false;
};

class RaceTable {
 public:
  // `report` gets one line (UTF-8) per problem.
  explicit RaceTable(std::function<void(const std::string&)> report) : report_(std::move(report)) {}

  // Makes room for the rows of tables of this many bytes, so that the tables of a large history are not
  // copied as they grow (room not filled takes no memory).
  void reserve_for(std::uintmax_t table_bytes);

  // Reads a table file (`shown` is its name in messages). Throws FileError when it cannot be read.
  void read_file(const std::string& os_name, const std::string& shown, Encoding encoding);
  // The same over bytes in memory.
  void read_bytes(std::string_view bytes, const std::string& shown, Encoding encoding);

  // After the last table: checks every race's runners (a horse or a horse number twice in one race),
  // orders them and the races. Must be called once before the results below are used.
  void finish();

  const std::vector<TableRace>& races() const { return races_; }
  const std::vector<TableRunner>& runners() const { return runners_; }
  // Runners of race r, in horse-number order (rows without one in table order): [first, last).
  std::pair<std::size_t, std::size_t> runners_of(std::uint32_t race) const { return {race_begin_[race], race_begin_[race + 1]}; }
  std::size_t horse_count() const { return horse_count_; }
  const std::string& text_of(const TableRace& race) const { return texts_[race.text]; }
  const std::map<DayKey, TableDay>& days() const { return days_; }

  std::size_t problems() const { return problems_; }
  std::size_t outside_races() const { return outside_races_.size(); }
  std::size_t outside_days() const { return outside_days_.size(); }

 private:
  struct FileState;
  void read_row(FileState& state, const CsvRow& row);
  void problem(const FileState& state, std::size_t line, std::string_view column, const std::string& what,
               const DayKey* day);

  std::function<void(const std::string&)> report_;
  std::vector<std::string> files_;
  std::vector<TableRace> races_;
  std::vector<TableRunner> runners_;
  std::vector<std::size_t> race_begin_;
  std::unordered_map<std::uint64_t, std::uint32_t> race_index_;
  std::unordered_map<std::string, std::uint32_t> horse_ids_;  // emptied once the tables are read
  // For each name borne by rows with a 馬ID, the one horse of that name (kManyHorses when several ids
  // bear it): a row without an id is that horse's, as a results table with ids and an entries table
  // without them name the same horses. Emptied once the tables are read.
  static constexpr std::uint32_t kManyHorses = UINT32_MAX;
  std::unordered_map<std::string, std::uint32_t> horse_of_name_;
  std::size_t horse_count_ = 0;
  std::vector<bool> horse_has_id_;  // by horse: whether its rows were told apart by a 馬ID
  std::vector<std::string> texts_;
  std::unordered_map<std::string, std::uint32_t> text_index_;
  std::map<DayKey, TableDay> days_;
  // Races and days at tracks outside the JRA, by date, track name and race number.
  std::set<std::string> outside_races_, outside_days_;
  std::size_t problems_ = 0;
};

// A date field (2024/01/06, 2024-01-06, 2024年1月6日 or 20240106) as YYYYMMDD; years 1950 to 2049, as
// the two-digit years of the files stand for them. Empty for anything else.
std::optional<int> date_of(std::string_view sjis_field);

// The meeting-day text of a day (東京24年01月06日), UTF-8, as messages name it.
std::string day_text(const DayKey& day);
// The meeting code of a day (2401065).
std::string day_code(const DayKey& day);

}  // namespace pavu::import
