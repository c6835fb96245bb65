// The chance model over generated seasons, fitted on the first half of the days and judged on the
// second: with form it beats both the first-place rates and 1/n and is calibrated; without form it
// finds nothing and scores as 1/n does. And the fit is the same for the same days.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/temp_folder.h"
#include "tools/backtest/backtest.h"
#include "tools/model/model_file.h"
#include "tools/sample/sample_generator.h"

namespace pavu::backtest {
namespace {

struct Judged {
  model::ChanceModel model;
  BacktestReport report;  // of the days after the fitting window
};

Judged fit_and_judge(bool form) {
  test::TempFolder folder;
  sample::SampleOptions options;
  options.season = true;
  options.form = form;
  options.days = 200;
  options.runners = 10;
  options.seed = 31;
  options.course_digits = "58";  // 東京 and 京都
  options.reject_share = 0.05;
  sample::write_meeting_days(options, folder.path().string());

  const std::vector<std::string> codes = meeting_codes_by_date(folder.prefix());
  const int middle = meeting_date(codes[codes.size() / 2 - 1]);
  std::vector<model::RaceSample> races;
  BacktestOptions fit;
  fit.data_folder = folder.prefix();
  fit.seed = 1;
  fit.last_date = middle;
  fit.complete_races = &races;
  BacktestReport first_half = run_backtest(fit);
  EXPECT_EQ(first_half.days_predicted, static_cast<int>(codes.size() / 2));

  Judged judged;
  judged.model = model::fit_model(races);
  judged.model.fitted_until = model::date_text(middle);
  judged.model.meeting_codes = first_half.predicted_codes;
  // Judged through the file, as pavu-backtest --model does.
  const model::ChanceModel read = model::read_model_json(model::model_json(judged.model));
  BacktestOptions judge;
  judge.data_folder = folder.prefix();
  judge.seed = 1;
  judge.after_date = middle;
  judge.model = &read;
  judged.report = run_backtest(judge);
  EXPECT_EQ(judged.report.days_predicted, static_cast<int>(codes.size() - codes.size() / 2));
  return judged;
}

TEST(ChanceModelSeason, WithFormTheModelBeatsTheRatesAndChanceAndIsCalibrated) {
  const Judged judged = fit_and_judge(true);
  const Tally& t = judged.report.all;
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
  int bands_checked = 0;
  for (int b = 0; b < kRateBands; ++b) {
    const RateBand& band = t.model_bands[static_cast<std::size_t>(b)];
    if (band.runners < 200) continue;
    ++bands_checked;
    EXPECT_NEAR(band.winners / static_cast<double>(band.runners), band.predicted / band.runners, 0.05)
        << probability_band_label(b) << ", " << band.runners << " runners";
  }
  EXPECT_GE(bands_checked, 2);
}

TEST(ChanceModelSeason, WithoutFormTheModelScoresAsOneInN) {
  const Judged judged = fit_and_judge(false);
  const model::ScoreTriple& win = judged.report.all.win_scores;
  ASSERT_GE(win.model.runners, 3000);
  EXPECT_NEAR(win.model.brier() / win.chance.brier(), 1.0, 0.01);
  EXPECT_GT(win.rates.brier(), win.chance.brier() * 1.1) << "the rates, by contrast, claim what is not there";
}

TEST(ChanceModelSeason, TheSameDaysGiveTheSameModelFile) {
  EXPECT_EQ(model::model_json(fit_and_judge(true).model), model::model_json(fit_and_judge(true).model));
}

}  // namespace
}  // namespace pavu::backtest
