// How the predictions of a set of races fared against their results. Rates are counted over the races
// whose result was found for every runner; a race with a runner not found tells nothing sure about its
// winner and is only counted as predicted.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include "tools/backtest/result_index.h"
#include "tools/model/model_fit.h"
#include "tools/run/prediction_rows.h"

namespace pavu::backtest {

// The prediction marks in the order they are given: ◎ ○ ▲ △ × and ‥ for every other runner.
inline constexpr int kMarkKinds = 6;
// The mark kind of a rank (1 …).
int mark_kind(int rank);
// The mark of a kind, as the predictor writes it (Shift-JIS).
const std::string& mark_of_kind(int kind);

// Bands of the first-place rate: 0 (a rate below 10 % is written as 0), then 10–19 %, …, 90–100 %.
inline constexpr int kRateBands = 10;
int rate_band(float rate);
std::string rate_band_label(int band);  // "0%", "10-19%", … "90-100%"

// Bands of a probability that takes any value (the model's, 1/n): 0–9 %, 10–19 %, … 90–100 %.
int probability_band(double probability);
std::string probability_band_label(int band);  // "0-9%", … "90-100%"

struct RateBand {
  int runners = 0;
  double predicted = 0;  // sum of the runners' probabilities (first-place rates, chances)
  int winners = 0;       // runners that won (in the bands of the first three: that finished in them)
};

// The 95 % interval (Wilson's score interval) of the share of a band's runners that won.
struct ShareInterval {
  double low = 0, high = 0;
};
ShareInterval share_interval(const RateBand& band);

struct Tally {
  int races_predicted = 0;
  int races_complete = 0;    // the result of every runner found
  int runners_complete = 0;

  int top_wins = 0;          // ◎ finished first
  int top_in_three = 0;      // ◎ finished first, second or third
  int combination_hits = 0;  // one of the four combinations was the actual first and second
  std::array<int, kMarkKinds> winner_marks{};  // races in which a runner of the mark finished first

  // What picking runners at random would give, summed over the complete races: 1 ÷ n for a win,
  // min(3, n) ÷ n for the first three, and the share of all pairs that the combinations cover.
  double chance_wins = 0, chance_in_three = 0, chance_combinations = 0;
  // Brier score sums of the first-place rates, and of the rate 1 ÷ n for every runner.
  double brier = 0, chance_brier = 0;
  std::array<RateBand, kRateBands> bands{};

  // The simulation's rates, 1/n and the chance model's side by side, for winning and for the first
  // three; the model's part only for races that hold its chances.
  model::ScoreTriple win_scores, top_three_scores;
  std::array<RateBand, kRateBands> chance_bands{}, model_bands{};  // by probability_band
  // The same for finishing in the first three: the first- to third-place rates summed (at most 1),
  // min(3, n)/n and the model's chances, each by probability_band.
  std::array<RateBand, kRateBands> top_three_rate_bands{}, top_three_chance_bands{}, top_three_model_bands{};

  void add(const Tally& other);
};

// A race whose result was found for every runner, as the chance model takes it; empty for any other.
std::optional<model::RaceSample> race_sample(char course_digit, const rows::PredictedRace& race,
                                             std::span<const RunnerResult> results);

// Counts one predicted race with its runners' results (runner i at index i - 1), into one tally or
// into each of several (all races, the racecourse, the racecourse and surface).
void tally_race(Tally& tally, const rows::PredictedRace& race, std::span<const RunnerResult> results);
void tally_race(std::span<Tally* const> tallies, const rows::PredictedRace& race, std::span<const RunnerResult> results);

// Share of a count over a whole, 0 when the whole is 0.
double share(double count, double whole);

}  // namespace pavu::backtest
