// The backtest's report as a plain-text table for the terminal (UTF-8): the days predicted and skipped,
// then per group of races (all, each racecourse, each racecourse and surface) the hit rates against
// what chance would give, the winners' marks, the Brier score and the calibration of the first-place
// rates.
#pragma once

#include <string>

#include "tools/backtest/backtest.h"

namespace pavu::backtest {

// "東京", "東京 芝", "東京 ダート", or "all" (Shift-JIS).
std::string group_label(const GroupTally& group);

// When no race had every result found, only the lines of days and runners: there is nothing to rate.
std::string backtest_table(const BacktestReport& report, const std::string& data_folder);

// Why there is nothing to rate, in plain words (UTF-8, lines ended by LF), for a report whose races
// had no complete result.
std::string no_result_sentence(const BacktestReport& report);

// What --fit made: the days and races fitted on, the groups with coefficients of their own and the
// in-sample scores of the rates, of 1/n and of the model (UTF-8). `path` is the model file, as given.
std::string fit_summary(const model::ChanceModel& model, const std::string& path);

// The chance model judged on the backtested days: Brier score and log loss of the first-place rates, of
// 1/n and of the model, per group, for winning and for the first three; then calibration_tables.
std::string model_table(const BacktestReport& report, const model::ChanceModel& model);

// The calibration of the rates, 1/n (min(3, n)/n) and the model's chances over all races, in bands of
// 10 %: one table to win, one to finish in the first three, each band with the 95 % interval of the
// share of the model's runners that won or finished in the first three (ASCII).
std::string calibration_tables(const Tally& all);

}  // namespace pavu::backtest
