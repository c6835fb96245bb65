// The calibration chart of a backtest as a self-contained SVG image: for each band of a predicted
// probability, the mean prediction against the share of those runners it happened to, with the 95 %
// interval of that share, a dot sized by the band's runners, the diagonal of perfect calibration and a
// table of every band's runners; above it, the days it covers and whether they are out of sample. A
// plain backtest shows the first-place rates for all races and for turf and dirt apart; one that judged
// the chance model shows, for all races, the rates, 1/n and the model's chances, to win and to finish
// in the first three side by side.
#pragma once

#include <string>

#include "tools/backtest/backtest.h"
#include "tools/model/chance_model.h"

namespace pavu::backtest {

// The SVG document (UTF-8); `judged` is the model the backtest judged, if any.
std::string calibration_svg(const BacktestReport& report, const model::ChanceModel* judged = nullptr);

}  // namespace pavu::backtest
