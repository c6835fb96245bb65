// The calibration chart of a backtest as a self-contained SVG image: for each band of the first-place
// rate, the mean predicted rate against the share of those runners that won, for all races and for turf
// and dirt apart, with the diagonal of perfect calibration and the number of runners in each band. A
// backtest that judged the chance model shows instead, for all races, the first-place rates, 1/n and
// the model's chances to win, each by its bands.
#pragma once

#include <string>

#include "tools/backtest/backtest.h"

namespace pavu::backtest {

// The SVG document (UTF-8).
std::string calibration_svg(const BacktestReport& report);

}  // namespace pavu::backtest
