// The runner ratings of one race: seven values standardised within the race to mean 50 and spread 10
// (turf and dirt averages and bests, the surface blend, popularity, stability) and the record rating,
// a constant 60.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "predictor/race/race_data.h"

namespace pavu {

enum class Rating : std::size_t {
  turf_average,
  turf_best,
  dirt_average,
  dirt_best,
  surface,
  popularity,
  stability,
  record,
};
inline constexpr std::size_t kRatingKinds = 8;

// One column per rating, runner i at index i - 1.
struct RatingTable {
  int runner_count = 0;
  std::array<std::array<float, kMaxRunners>, kRatingKinds> columns{};

  std::array<float, kMaxRunners>& operator[](Rating rating) { return columns[static_cast<std::size_t>(rating)]; }
  const std::array<float, kMaxRunners>& operator[](Rating rating) const {
    return columns[static_cast<std::size_t>(rating)];
  }
};

// The rating table of a loaded race whose time scores are filled. Today's surface comes from the track
// text of the race summary.
RatingTable rate_runners(const LoadedRace& race);

// The seven ratings before standardisation (recency-weighted scores on the raw scale, the surface blend,
// popularity and stability), with the record rating still 0.
RatingTable raw_ratings(const LoadedRace& race);

// Standardises values in place: (value - mean) / spread × 10 + 50, with the population spread; a spread
// of 0 counts as 10, and values that are all equal become exactly 50.
void standardise(std::span<float> values);

}  // namespace pavu
