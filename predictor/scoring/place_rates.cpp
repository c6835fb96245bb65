#include "predictor/scoring/place_rates.h"

#include <algorithm>

#include "predictor/scoring/ranking.h"

namespace pavu {

namespace {

// The simulation for any source of draws; Source is UniformSource or the final RandomSource.
template <typename Source>
float draw_trial_factor(Source& random) {
  constexpr float kLow = 0.2f, kHigh = 0.8f;
  for (;;) {
    float x = random.uniform();
    if (x < kLow) return 1.0f + x;
    if (!(x < kHigh)) return x;
  }
}

template <typename Source>
PlaceRates simulate(std::span<const float> overall_scores, Source& random) {
  const std::size_t n = std::min<std::size_t>(overall_scores.size(), kMaxRunners);
  std::array<std::array<int, kCountedPlaces>, kMaxRunners> counts{};
  std::array<float, kMaxRunners> trial_scores{};
  std::array<int, kMaxRunners> trial_order{};
  for (int trial = 0; trial < kTrials; ++trial) {
    for (std::size_t r = 0; r < n; ++r) {
      trial_scores[r] = overall_scores[r] * draw_trial_factor(random);
      trial_order[r] = static_cast<int>(r) + 1;
    }
    // Only the counted places are read, so the exchange procedure stops once they are settled.
    const std::size_t placed = std::min<std::size_t>(n, kCountedPlaces);
    exchange_sort_leading(std::span<float>(trial_scores.data(), n), std::span<int>(trial_order.data(), n), placed);
    for (std::size_t place = 0; place < placed; ++place) ++counts[trial_order[place] - 1][place];
  }

  constexpr float kSmallRate = 0.1f;
  PlaceRates rates{};
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t place = 0; place < kCountedPlaces; ++place) {
      int count = counts[r][place];
      float rate = count == 0 ? 0.0f : static_cast<float>(count) / static_cast<float>(kTrials);
      rates[r][place] = rate < kSmallRate ? 0.0f : rate;
    }
  }
  return rates;
}

}  // namespace

float trial_factor(UniformSource& random) { return draw_trial_factor(random); }

PlaceRates simulate_place_rates(std::span<const float> overall_scores, UniformSource& random) {
  return simulate(overall_scores, random);
}

PlaceRates simulate_place_rates(std::span<const float> overall_scores, RandomSource& random) {
  return simulate(overall_scores, random);
}

}  // namespace pavu
