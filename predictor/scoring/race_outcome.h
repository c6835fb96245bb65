// Everything the scoring works out for one predicted race, in the order it is worked out.
#pragma once

#include <array>
#include <string>

#include "predictor/scoring/overall_score.h"
#include "predictor/scoring/place_rates.h"
#include "predictor/scoring/ranking.h"
#include "predictor/scoring/ratings.h"

namespace pavu {

struct RaceOutcome {
  RatingTable ratings;
  RunnerScores scores;
  Ranking ranking;
  PlaceRates place_rates{};
  std::array<std::string, kMaxRunners> prediction_marks;  // Shift-JIS, runner i at index i - 1
};

}  // namespace pavu
