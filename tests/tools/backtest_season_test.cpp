// The backtest over generated seasons: when horses differ in form the marks beat chance, and when they
// do not the marks sit at chance level.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/temp_folder.h"
#include "tools/backtest/backtest.h"
#include "tools/sample/sample_generator.h"

namespace pavu::backtest {
namespace {

BacktestReport backtest_season(bool form) {
  test::TempFolder folder;
  sample::SampleOptions options;
  options.season = true;
  options.form = form;
  options.days = 80;
  options.runners = 10;  // small fields, so that many races have every result found
  options.seed = 21;
  options.course_digits = "58";  // 東京 and 京都
  options.reject_share = 0.05;
  sample::write_meeting_days(options, folder.path().string());
  BacktestOptions backtest;
  backtest.data_folder = folder.prefix();
  backtest.seed = 1;
  return run_backtest(backtest);
}

// How far a share of n races lies from what chance gives, in standard errors of chance.
double standard_errors(double hits, double chance_sum, int races) {
  double p = chance_sum / races;
  return (hits / races - p) / std::sqrt(p * (1 - p) / races);
}

TEST(SeasonBacktest, MarksBeatChanceWhenHorsesDifferInForm) {
  BacktestReport report = backtest_season(true);
  const Tally& t = report.all;
  ASSERT_GE(t.races_complete, 150) << "enough races with every result found";
  EXPECT_GT(standard_errors(t.top_wins, t.chance_wins, t.races_complete), 6.0)
      << "◎ won " << t.top_wins << " of " << t.races_complete;
  EXPECT_GT(standard_errors(t.top_in_three, t.chance_in_three, t.races_complete), 6.0);
  EXPECT_GT(standard_errors(t.combination_hits, t.chance_combinations, t.races_complete), 4.0);
  EXPECT_GT(t.winner_marks[0], t.winner_marks[5]) << "◎ wins more races than all unmarked runners together";
  EXPECT_LT(t.brier, t.chance_brier) << "the first-place rates know more than 1/n";
}

TEST(SeasonBacktest, MarksSitAtChanceWhenEveryHorseIsAsGoodAsAnother) {
  BacktestReport report = backtest_season(false);
  const Tally& t = report.all;
  ASSERT_GE(t.races_complete, 150);
  EXPECT_LT(std::fabs(standard_errors(t.top_wins, t.chance_wins, t.races_complete)), 3.5)
      << "◎ won " << t.top_wins << " of " << t.races_complete;
  EXPECT_LT(std::fabs(standard_errors(t.top_in_three, t.chance_in_three, t.races_complete)), 3.5);
  EXPECT_LT(std::fabs(standard_errors(t.combination_hits, t.chance_combinations, t.races_complete)), 3.5);
  EXPECT_GT(t.brier, t.chance_brier) << "confident rates without anything behind them score worse than 1/n";
}

}  // namespace
}  // namespace pavu::backtest
