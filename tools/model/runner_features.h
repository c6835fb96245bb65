// What the chance model knows of a runner: a few numbers the prediction run has already worked out for
// its race, put on scales where 1 is a telling difference. Only differences between the runners of a
// race matter to the model, so a number that is the same for all of them (the runner count, the
// course) tells it nothing by itself; the runner count acts through the race's share-out of chances.
#pragma once

#include <array>
#include <string_view>

#include "predictor/race/race_data.h"
#include "predictor/scoring/race_outcome.h"

namespace pavu::model {

enum class Feature : std::size_t {
  overall,     // overall score less the race's mean overall score, ÷ 10
  surface,     // surface rating (mean 50, spread 10 within the race) less 50, ÷ 10
  popularity,  // popularity rating less 50, ÷ 10
  stability,   // stability rating less 50, ÷ 10
  rank,        // (rank − 1) ÷ (runners − 1): 0 for ◎, 1 for the last
  rest,        // months since the last race, at most 24, ÷ 12
};
inline constexpr std::size_t kFeatureCount = 6;

// The features' names as the model file states them, in order.
const std::array<std::string_view, kFeatureCount>& feature_names();

using FeatureRow = std::array<double, kFeatureCount>;
using RaceFeatures = std::array<FeatureRow, kMaxRunners>;  // runner i at index i - 1

// The features of every runner of a scored race; a value that is not finite counts as 0.
RaceFeatures race_features(const RaceOutcome& outcome, int runner_count);

}  // namespace pavu::model
