#include "predictor/scoring/place_rates.h"

#include <algorithm>
#include <limits>

#include "predictor/scoring/ranking.h"

namespace pavu {

namespace {

constexpr std::size_t kMostFactors = static_cast<std::size_t>(kTrials) * kMaxRunners;

// All factors of the simulation in the order the trials use them (trial by trial, runner by runner), one
// random number each.
template <typename Source>
void draw_trial_factors(Source& random, std::span<float> factors) {
  std::array<std::uint32_t, kMostFactors> bits;
  const std::span<std::uint32_t> drawn(bits.data(), factors.size());
  random.fill(drawn);
  for (std::size_t i = 0; i < drawn.size(); ++i) factors[i] = trial_factor(drawn[i]);
}

// Field widths of the place counting, multiples of the processor's vector width; unused places hold
// -inf. Most fields have 16 runners or fewer, and their trials count over the narrower width.
constexpr std::size_t kNarrowWidth = 16, kFullWidth = 20;
static_assert(kFullWidth >= kMaxRunners);

using PlaceCounts = std::array<std::array<int, kCountedPlaces>, kMaxRunners>;

// Which runner (index) takes each of the first `placed` places of a trial, as the exchange procedure
// gives them: runner i takes the place given by how many runners scored more than it. That is the
// exchange procedure's result whenever each of the first places is taken by exactly one runner; runners
// of equal scores there (or a score that is not a number) take one place together and leave the next
// empty, and then the function returns false and the caller lets the exchange procedure decide.
template <std::size_t Width>
bool settle_places_by_count(const std::array<float, Width>& scores, std::size_t n, std::size_t placed,
                            std::array<int, kCountedPlaces>& runner_at) {
  // Counted for all runners at once, one other runner at a time: a loop of fixed width the compiler
  // turns into vector comparisons.
  std::array<int, Width> above{};
  for (std::size_t j = 0; j < n; ++j) {
    const float other = scores[j];
    for (std::size_t i = 0; i < Width; ++i) above[i] += static_cast<int>(other > scores[i]);
  }
  std::array<int, Width> runner_of_place{}, takers{};
  for (std::size_t i = 0; i < n; ++i) {
    runner_of_place[static_cast<std::size_t>(above[i])] = static_cast<int>(i);
    ++takers[static_cast<std::size_t>(above[i])];
  }
  bool one_each = true;
  for (std::size_t place = 0; place < placed; ++place) {
    one_each &= takers[place] == 1;
    runner_at[place] = runner_of_place[place];
  }
  return one_each;
}

// The trials of a field of n runners (n ≤ Width) with their factors, counted into counts.
template <std::size_t Width>
void run_trials(std::span<const float> overall_scores, std::size_t n, const float* factors, PlaceCounts& counts) {
  std::array<float, Width> trial_scores;
  trial_scores.fill(-std::numeric_limits<float>::infinity());
  std::array<float, kMaxRunners> exchange_scores{};
  std::array<int, kMaxRunners> exchange_order{};
  std::array<int, kCountedPlaces> runner_at{};
  // Only the counted places are read, so a trial is settled once they are.
  const std::size_t placed = std::min<std::size_t>(n, kCountedPlaces);
  for (std::size_t trial = 0; trial < static_cast<std::size_t>(kTrials); ++trial) {
    for (std::size_t r = 0; r < n; ++r) trial_scores[r] = overall_scores[r] * factors[trial * n + r];
    if (!settle_places_by_count(trial_scores, n, placed, runner_at)) {
      for (std::size_t r = 0; r < n; ++r) {
        exchange_scores[r] = trial_scores[r];
        exchange_order[r] = static_cast<int>(r);
      }
      exchange_sort_leading(std::span<float>(exchange_scores.data(), n), std::span<int>(exchange_order.data(), n),
                            placed);
      std::copy_n(exchange_order.begin(), placed, runner_at.begin());
    }
    for (std::size_t place = 0; place < placed; ++place) ++counts[static_cast<std::size_t>(runner_at[place])][place];
  }
}

template <typename Source>
PlaceRates simulate(std::span<const float> overall_scores, Source& random) {
  const std::size_t n = std::min<std::size_t>(overall_scores.size(), kMaxRunners);
  PlaceCounts counts{};
  std::array<float, kMostFactors> factors;
  draw_trial_factors(random, std::span<float>(factors.data(), static_cast<std::size_t>(kTrials) * n));
  if (n <= kNarrowWidth) run_trials<kNarrowWidth>(overall_scores, n, factors.data(), counts);
  else run_trials<kFullWidth>(overall_scores, n, factors.data(), counts);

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

PlaceRates simulate_place_rates(std::span<const float> overall_scores, UniformSource& random) {
  return simulate(overall_scores, random);
}

PlaceRates simulate_place_rates(std::span<const float> overall_scores, RandomSource& random) {
  return simulate(overall_scores, random);
}

}  // namespace pavu
