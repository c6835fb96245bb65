// The backtest of a data folder: every filed meeting day is predicted exactly as the predictor does,
// and each runner's finishing position is looked up in the horse records of the other days. Two walks
// over the days: the first checks each day's files and indexes the result blocks they hold; the second
// predicts the days one by one, matches their runners and counts, writing each day's rows as it goes,
// so that only the result index lives for the whole backtest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/whole_file.h"
#include "tools/backtest/backtest_tally.h"
#include "tools/backtest/payout_table.h"
#include "tools/backtest/return_on_stake.h"
#include "tools/backtest/result_index.h"
#include "tools/model/chance_model.h"
#include "tools/model/model_fit.h"
#include "tools/run/prediction_rows.h"

namespace pavu::backtest {

struct BacktestOptions {
  std::string data_folder;                   // Shift-JIS path prefix
  std::optional<std::string> output_folder;  // when given, the report and betting files are written there
  std::optional<std::uint32_t> seed;         // each day's stream drawn from it and the day, as pavu-run --seed does
  // The per-runner rows and the same rows as JSON, day by day: written into these whole files, which
  // the caller renames over their names (commit) once everything else has succeeded.
  WholeFile* csv_file = nullptr;
  WholeFile* json_file = nullptr;
  // When given, the quinellas are bet on and ◎'s win is paid as the table says.
  const PayoutTable* payouts = nullptr;
  // Dates as YYYYMMDD: only the days up to last_date (inclusive) and after after_date are predicted;
  // the horse records of every filed day still serve as results.
  std::optional<int> last_date, after_date;
  const model::ChanceModel* model = nullptr;  // when given, every race gets the model's chances
  // When given, every race whose result was found for every runner is added, for fitting the model.
  std::vector<model::RaceSample>* complete_races = nullptr;
};

struct SkippedDay {
  std::string day_text;  // Shift-JIS, e.g. 東京96年12月15日
  std::string reason;    // UTF-8, naming the file and what is wrong with it
};

// A racecourse, or a racecourse and surface, with its counts.
struct GroupTally {
  char course_digit = 0;         // 0 for all races
  std::string surface;           // "", or the track text's first character: 芝 or ダ (Shift-JIS)
  Tally tally;
};

struct BacktestReport {
  int days_filed = 0;
  int days_predicted = 0;
  int days_outside = 0;                    // filed days outside the dates asked for, not predicted
  std::vector<std::string> predicted_codes;  // meeting codes of the predicted days, in date order
  std::vector<SkippedDay> skipped;
  // Skipped days of which no race could be predicted because their lines cannot be read: a failure of
  // the backtest, which still goes on with the other days.
  int days_unreadable = 0;
  Tally all;
  // Racecourses in table order, each followed by its surfaces (turf first).
  std::vector<GroupTally> groups;
  // Every runner of every predicted race, by what the search for its result found.
  std::array<int, 4> findings{};  // indexed by Finding
  std::size_t index_entries = 0;
  // What the bets returned: all races, then the groups in the order of `groups`.
  std::vector<StakeGroup> stake_groups;
};

// The filed days of the folder in the order of their dates (a two-digit year below 50 is 20xx).
std::vector<std::string> meeting_codes_by_date(const std::string& data_folder);


// The per-runner row of a backtest: the prediction columns, then the position found and what was found.
// with_chances: with the chance model's two columns after the prediction columns.
const std::vector<std::string_view>& backtest_columns(bool with_chances = false);
// Appends the CSV line of runner `runner` (from 1) of the race, whose own columns race_columns holds
// (rows::race_csv_columns).
void append_backtest_csv_line(std::string& csv, const std::string& race_columns, const rows::PredictedRace& race,
                              int runner, const RunnerResult& result);

// Runs the backtest. Days with missing or short files are skipped and listed with the reason. Throws
// FileError when an output file (rows, report, betting) cannot be written.
BacktestReport run_backtest(const BacktestOptions& options);

}  // namespace pavu::backtest
