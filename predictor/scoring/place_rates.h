// The place-rate simulation: the race is run 78 times on overall scores disturbed by a random factor in
// [0.8, 1.2), and each runner's first- to fifth-place finishes are counted into rates.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "predictor/race/race_data.h"
#include "predictor/scoring/random_source.h"

namespace pavu {

inline constexpr int kTrials = 78;
inline constexpr int kCountedPlaces = 5;

// Rates of runner i at index i - 1, places 1 to 5 at indexes 0 to 4. A rate is its count ÷ 78, or 0
// when that is below 0.1 (fewer than 8 of the 78 trials).
using PlaceRates = std::array<std::array<float, kCountedPlaces>, kMaxRunners>;

// The trial factor of one random number: a multiple of 2^-23 in [0.8, 1.2), all 3,355,443 of them
// equally likely to one part in 1280 (step j is the high half of number × 3,355,443 for 1280 or 1281 of
// the 2^32 numbers). The lowest is 6,710,887 × 2^-23, just above 0.8; the highest 10,066,329 × 2^-23,
// the float below 1.2f. Integers all the way to a whole number below 2^24, which becomes a float and is
// scaled by a power of 2, both exact: the same factor on every compiler and processor.
inline float trial_factor(std::uint32_t bits) {
  constexpr std::uint32_t kLowest = 6710887, kFactors = 3355443;
  const auto step = static_cast<std::uint32_t>((static_cast<std::uint64_t>(bits) * kFactors) >> 32);
  return static_cast<float>(static_cast<std::int32_t>(kLowest + step)) * 0x1p-23f;
}

// How the trials of a simulation were settled: by counting the runners that scored more (the quick
// way), or by the exchange procedure itself (when equal scores share one of the counted places).
struct TrialWays {
  int by_counting = 0, by_exchange = 0;
};

// The rates of the field; `ways`, when given, has each trial added to the way that settled it.
PlaceRates simulate_place_rates(std::span<const float> overall_scores, UniformSource& random, TrialWays* ways = nullptr);
// The same with the run's own generator, drawn from directly: the trials take most of the run's time.
PlaceRates simulate_place_rates(std::span<const float> overall_scores, RandomSource& random, TrialWays* ways = nullptr);

}  // namespace pavu
