// The chance model over generated seasons, fitted on the first half of the days and judged on the
// second: with form it beats both the first-place rates and 1/n and is calibrated; without form it
// finds nothing and scores as 1/n does. And the fit is the same for the same days.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

#include "tests/support/temp_folder.h"
#include "tools/backtest/backtest.h"
#include "tools/backtest/backtest_table.h"
#include "tools/backtest/calibration_chart.h"
#include "tools/model/model_file.h"
#include "tools/sample/sample_generator.h"

namespace pavu::backtest {
namespace {

// A generated season of 200 days at 東京 and 京都, and the last date of its first half.
struct Season {
  test::TempFolder folder;
  std::vector<std::string> codes;
  int middle = 0;
};

std::unique_ptr<Season> generated_season(bool form) {
  auto season = std::make_unique<Season>();
  sample::SampleOptions options;
  options.season = true;
  options.form = form;
  options.days = 200;
  options.runners = 10;
  options.seed = 31;
  options.course_digits = "58";
  options.reject_share = 0.05;
  sample::write_meeting_days(options, season->folder.path().string());
  season->codes = meeting_codes_by_date(season->folder.prefix());
  season->middle = model::meeting_code_date(season->codes[season->codes.size() / 2 - 1]);
  return season;
}

model::ChanceModel fit_first_half(const Season& season) {
  std::vector<model::RaceSample> races;
  BacktestOptions fit;
  fit.data_folder = season.folder.prefix();
  fit.seed = 1;
  fit.last_date = season.middle;
  fit.complete_races = &races;
  BacktestReport first_half = run_backtest(fit);
  EXPECT_EQ(first_half.days_predicted, static_cast<int>(season.codes.size() / 2));
  model::ChanceModel fitted = model::fit_model(races);
  fitted.fitted_until = model::date_text(season.middle);
  fitted.meeting_codes = first_half.predicted_codes;
  return fitted;
}

// The model judged on the second half, read back from its file as pavu-backtest --model reads it.
BacktestReport judge_second_half(const Season& season, const model::ChanceModel& fitted) {
  const model::ChanceModel read = model::read_model_json(model::model_json(fitted));
  BacktestOptions judge;
  judge.data_folder = season.folder.prefix();
  judge.seed = 1;
  judge.after_date = model::date_number(read.fitted_until).value_or(0);
  judge.model = &read;
  BacktestReport report = run_backtest(judge);
  EXPECT_EQ(report.days_predicted, static_cast<int>(season.codes.size() - season.codes.size() / 2));
  return report;
}

BacktestReport fit_and_judge(bool form) {
  std::unique_ptr<Season> season = generated_season(form);
  return judge_second_half(*season, fit_first_half(*season));
}

TEST(ChanceModelSeason, WithFormTheModelBeatsTheRatesAndChanceAndIsCalibrated) {
  const Tally& t = fit_and_judge(true).all;
  ASSERT_GE(t.races_complete, 300);
  const model::ScoreTriple& win = t.win_scores;
  EXPECT_EQ(win.model.runners, t.runners_complete);
  EXPECT_LT(win.model.brier(), win.rates.brier());
  EXPECT_LT(win.model.brier(), win.chance.brier());
  EXPECT_LT(win.model.log_loss(), win.rates.log_loss());
  EXPECT_LT(win.model.log_loss(), win.chance.log_loss());
  const model::ScoreTriple& top = t.top_three_scores;
  EXPECT_LT(top.model.brier(), std::min(top.rates.brier(), top.chance.brier()));
  EXPECT_LT(top.model.log_loss(), std::min(top.rates.log_loss(), top.chance.log_loss()));
  // Both chances: the mean chance of every band of 200 runners or more within 3 points of the share
  // that won (or finished in the first three), or within that share's 95 % interval.
  for (const auto* bands : {&t.model_bands, &t.top_three_model_bands}) {
    int bands_checked = 0;
    for (int b = 0; b < kRateBands; ++b) {
      const RateBand& band = (*bands)[static_cast<std::size_t>(b)];
      if (band.runners < 200) continue;
      ++bands_checked;
      const double mean = band.predicted / band.runners;
      const ShareInterval interval = share_interval(band);
      EXPECT_TRUE(std::fabs(band.winners / static_cast<double>(band.runners) - mean) <= 0.03 ||
                  (mean >= interval.low && mean <= interval.high))
          << (bands == &t.model_bands ? "to win, " : "first three, ") << probability_band_label(b) << ", "
          << band.runners << " runners: " << band.winners << " against a mean chance of " << mean;
    }
    EXPECT_GE(bands_checked, 2);
  }
}

TEST(ChanceModelSeason, WithoutFormTheModelScoresAsOneInN) {
  const model::ScoreTriple win = fit_and_judge(false).all.win_scores;
  ASSERT_GE(win.model.runners, 3000);
  EXPECT_NEAR(win.model.brier() / win.chance.brier(), 1.0, 0.01);
  EXPECT_GT(win.rates.brier(), win.chance.brier() * 1.1) << "the rates, by contrast, claim what is not there";
}

TEST(ChanceModelSeason, FinishingInTheOrderOfTheRankGivesFiniteNumbersEverywhere) {
  // The first half's races with every finishing order made the predictor's ranking: a feature that
  // foretells every place pushes the coefficients as far as the fit's penalty lets them, so that the
  // leaders' weights dwarf the others' (the others' chances cancelled or vanished, and were NaN).
  std::unique_ptr<Season> season = generated_season(true);
  std::vector<model::RaceSample> races;
  BacktestOptions fit;
  fit.data_folder = season->folder.prefix();
  fit.seed = 1;
  fit.last_date = season->middle;
  fit.complete_races = &races;
  const BacktestReport first_half = run_backtest(fit);
  ASSERT_GE(races.size(), 300u);
  for (model::RaceSample& race : races)
    for (int i = 0; i < race.runner_count; ++i)
      race.positions[i] =
          1 + static_cast<int>(std::lround(race.features[i][static_cast<std::size_t>(model::Feature::rank)] *
                                           (race.runner_count - 1)));
  model::ChanceModel fitted = model::fit_model(races);
  fitted.fitted_until = model::date_text(season->middle);
  fitted.meeting_codes = first_half.predicted_codes;
  EXPECT_EQ(model::model_fault(fitted), std::nullopt);
  for (const model::RaceSample& race : races) {
    const model::RaceChances chances =
        model::model_chances(fitted, race.course_digit, race.surface, race.features, race.runner_count);
    double win = 0, top_three = 0;
    for (int i = 0; i < race.runner_count; ++i) {
      ASSERT_TRUE(chances.top_three[i] >= 0 && chances.top_three[i] <= 1) << chances.top_three[i];
      win += chances.win[i];
      top_three += chances.top_three[i];
    }
    ASSERT_NEAR(win, 1.0, 1e-9);
    // Calibrated runner by runner, the chances to finish in the first three add up to about 3.
    ASSERT_NEAR(top_three, std::min(3, race.runner_count), 0.5);
  }
  // Written, read back and judged on the second half: no number of the tables or the chart is not one.
  const BacktestReport judged = judge_second_half(*season, fitted);
  const std::string printed = backtest_table(judged, "") + model_table(judged, fitted) +
                              fit_summary(fitted, "model.json") + calibration_svg(judged, &fitted);
  for (std::string_view word : {"nan", "inf"}) EXPECT_EQ(printed.find(word), std::string::npos) << word;
}

TEST(ChanceModelSeason, TheSameDaysGiveTheSameModelFile) {
  std::unique_ptr<Season> season = generated_season(true);
  const std::string first = model::model_json(fit_first_half(*season));
  EXPECT_EQ(model::model_json(fit_first_half(*season)), first);
}

}  // namespace
}  // namespace pavu::backtest
