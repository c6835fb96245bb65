// The place-rate simulation: the race is run 78 times on overall scores disturbed by a random factor in
// [0.8, 1.2), and each runner's first- to fifth-place finishes are counted into rates.
#pragma once

#include <array>
#include <span>

#include "predictor/race/race_data.h"
#include "predictor/scoring/random_source.h"

namespace pavu {

inline constexpr int kTrials = 78;
inline constexpr int kCountedPlaces = 5;

// Rates of runner i at index i - 1, places 1 to 5 at indexes 0 to 4. A rate is its count ÷ 78, or 0
// when that is below 0.1 (fewer than 8 of the 78 trials).
using PlaceRates = std::array<std::array<float, kCountedPlaces>, kMaxRunners>;

// One trial factor: a draw x below 0.2 gives 1 + x, one of 0.8 or more gives x itself, and one in
// between is discarded and drawn again, so the factor is uniform on [0.8, 1.2).
float trial_factor(UniformSource& random);

PlaceRates simulate_place_rates(std::span<const float> overall_scores, UniformSource& random);
// The same with the run's own generator, drawn from directly: the trials take most of the run's time.
PlaceRates simulate_place_rates(std::span<const float> overall_scores, RandomSource& random);

}  // namespace pavu
