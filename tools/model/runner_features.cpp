/*
 * Turns a scored race into one row of scaled features per runner. Values that are not finite
 * become 0 before any arithmetic, so one of them cannot spread through the mean to the whole race.
 * Rows beyond the runner count stay zero.
 */
#include "tools/model/runner_features.h"

#include <algorithm>
#include <cmath>

namespace pavu::model {

namespace {

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }

}  // namespace

const std::array<std::string_view, kFeatureCount>& feature_names() {
  static const std::array<std::string_view, kFeatureCount> names = {"overall",   "surface", "popularity",
                                                                    "stability", "rank",    "rest"};
  return names;
}

RaceFeatures race_features(const RaceOutcome& outcome, int runner_count) {
  RaceFeatures features{};
  const int n = std::clamp(runner_count, 0, kMaxRunners);
  if (n == 0) return features;
  double overall_sum = 0;
  for (int i = 0; i < n; ++i) overall_sum += finite_or_zero(outcome.scores.overall[i]);
  const double overall_mean = overall_sum / n;
  for (int i = 0; i < n; ++i) {
    FeatureRow& row = features[i];
    // The replacement comes before the scaling, so a rating that is not finite gives (0 − 50) / 10
    // = −5.
    auto rating = [&](Rating r) { return (finite_or_zero(outcome.ratings[r][i]) - 50.0) / 10.0; };
    row[static_cast<std::size_t>(Feature::overall)] = (finite_or_zero(outcome.scores.overall[i]) - overall_mean) / 10.0;
    row[static_cast<std::size_t>(Feature::surface)] = rating(Rating::surface);
    row[static_cast<std::size_t>(Feature::popularity)] = rating(Rating::popularity);
    row[static_cast<std::size_t>(Feature::stability)] = rating(Rating::stability);
    // Rank 4 of 13 gives 3 / 12 = 0.25. A lone runner gets 0, which avoids dividing by zero.
    row[static_cast<std::size_t>(Feature::rank)] =
        n > 1 ? static_cast<double>(std::clamp(outcome.ranking.rank[i], 1, n) - 1) / (n - 1) : 0.0;
    row[static_cast<std::size_t>(Feature::rest)] =
        std::clamp(finite_or_zero(outcome.scores.months_since_last_race[i]), 0.0, 24.0) / 12.0;
  }
  return features;
}

}  // namespace pavu::model
