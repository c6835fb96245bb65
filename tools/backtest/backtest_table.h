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

std::string backtest_table(const BacktestReport& report, const std::string& data_folder);

}  // namespace pavu::backtest
