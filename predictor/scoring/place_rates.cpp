#include "predictor/scoring/place_rates.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "predictor/scoring/ranking.h"

namespace pavu {

namespace {

constexpr std::size_t kMostFactors = static_cast<std::size_t>(kTrials) * kMaxRunners;

// Four lanes of a trial, one runner each, as the compiler's vector types (GCC's and Clang's), so that a
// trial's comparisons are vector operations whatever the optimisation level; each lane is the same exact
// comparison or product as one runner alone. A comparison gives -1 in the lanes where it holds, 0 elsewhere.
typedef float FourScores __attribute__((vector_size(16)));
typedef std::int32_t FourCounts __attribute__((vector_size(16)));
constexpr std::size_t kLanes = 4;

// A field is counted over as many groups of four lanes as it needs, at most five.
constexpr std::size_t kFullGroups = 5;
constexpr std::size_t kFullWidth = kFullGroups * kLanes;
static_assert(kFullWidth >= kMaxRunners);

// Converted eight at a time, a loop of fixed length the compiler turns into vector steps.
constexpr std::size_t kFactorRun = 8;
// Room for the last trial's row of the full width reaching past the last factor, and for the last run.
constexpr std::size_t kFactorRoom = kMostFactors + kFullWidth + kFactorRun;

// All factors of the simulation in the order the trials use them (trial by trial, runner by runner), one
// random number each; the factors after them, which the last trial's row reaches, are of no trial.
template <typename Source>
void draw_trial_factors(Source& random, std::size_t count, std::array<float, kFactorRoom>& factors) {
  std::array<std::uint32_t, kFactorRoom> bits;
  random.fill(std::span<std::uint32_t>(bits.data(), count));
  const std::size_t end = count + kFullWidth;
  std::fill(bits.begin() + static_cast<std::ptrdiff_t>(count),
            bits.begin() + static_cast<std::ptrdiff_t>(end + kFactorRun), 0u);
  for (std::size_t run = 0; run < end; run += kFactorRun)
    for (std::size_t k = 0; k < kFactorRun; ++k) factors[run + k] = trial_factor(bits[run + k]);
}

// Place counts of runner i at index i - 1, places 1 to 5 at 0 to 4.
using PlaceCounts = std::array<std::array<int, kCountedPlaces>, kMaxRunners>;

// The trials of a field of n runners (n ≤ 4 × Groups) with their factors, counted into counts.
//
// A trial is first settled by counting: runner i takes the place given by how many runners scored more
// than it. That is the exchange procedure's result whenever each of the first `placed` places is taken
// by exactly one runner. When runners of equal scores (or a score that is not a number) are among the
// first places, they take one place together and leave the next empty; then the exchange procedure
// decides the trial. The check: with places counted like this, the runners placed before `placed` are
// exactly `placed` many and their places add up to 0 + 1 + … + (placed − 1) if and only if each of those
// places has one runner (a shared place is the first of the places its runners would take, so sharing
// lowers the sum or brings in one runner more); both are checked at once as one sum of place + 256.
template <std::size_t Groups>
void run_trials(std::span<const float> overall_scores, std::size_t n, const float* factors, PlaceCounts& counts,
                TrialWays* ways) {
  constexpr std::size_t kWidth = Groups * kLanes;
  // Lanes past the field score 0 and are not compared with; they get a place, but no one reads it.
  std::array<float, kWidth> field_scores{};
  std::copy_n(overall_scores.begin(), n, field_scores.begin());
  std::array<std::int32_t, kWidth> field_lanes{};
  std::fill_n(field_lanes.begin(), n, -1);
  FourScores scores[Groups];
  FourCounts in_field[Groups];
  std::memcpy(scores, field_scores.data(), sizeof scores);
  std::memcpy(in_field, field_lanes.data(), sizeof in_field);

  // How many trials put each runner (lane) in each counted place.
  FourCounts place_counts[kCountedPlaces][Groups] = {};
  std::array<float, kMaxRunners> exchange_scores{};
  std::array<int, kMaxRunners> exchange_order{};
  // Only the counted places are read, so a trial is settled once they are.
  const int placed = static_cast<int>(std::min<std::size_t>(n, kCountedPlaces));
  constexpr int kRunnerWeight = 256;  // above the sum of any field's places below 5
  const int settled = kRunnerWeight * placed + placed * (placed - 1) / 2;
  for (std::size_t trial = 0; trial < static_cast<std::size_t>(kTrials); ++trial, factors += n) {
    FourScores trial_scores[Groups];
    std::memcpy(trial_scores, factors, sizeof trial_scores);
#pragma GCC unroll 5
    for (std::size_t g = 0; g < Groups; ++g) trial_scores[g] *= scores[g];
    std::array<float, kWidth> trial_score;
    std::memcpy(trial_score.data(), trial_scores, sizeof trial_scores);
    // Counted for all runners at once, one other runner at a time; the groups unrolled, so that the
    // counts stay in registers (at -O2 the compiler would otherwise keep them in memory).
    FourCounts above[Groups] = {};
    for (std::size_t j = 0; j < n; ++j) {
      const float other = trial_score[j];
#pragma GCC unroll 5
      for (std::size_t g = 0; g < Groups; ++g) above[g] -= trial_scores[g] < other;
    }
    FourCounts check = {};
    for (std::size_t g = 0; g < Groups; ++g)
      check += in_field[g] & (above[g] < placed) & (above[g] + kRunnerWeight);
    if (check[0] + check[1] + check[2] + check[3] == settled) {
      if (ways) ++ways->by_counting;
      // A runner placed after the fifth has a place no count is kept for.
#pragma GCC unroll 25
      for (std::size_t k = 0; k < kCountedPlaces * Groups; ++k)
        place_counts[k / Groups][k % Groups] -= above[k % Groups] == static_cast<std::int32_t>(k / Groups);
      continue;
    }
    if (ways) ++ways->by_exchange;
    for (std::size_t r = 0; r < n; ++r) {
      exchange_scores[r] = trial_score[r];
      exchange_order[r] = static_cast<int>(r);
    }
    exchange_sort_leading(std::span<float>(exchange_scores.data(), n), std::span<int>(exchange_order.data(), n),
                          static_cast<std::size_t>(placed));
    for (std::size_t p = 0; p < static_cast<std::size_t>(placed); ++p) {
      const auto r = static_cast<std::size_t>(exchange_order[p]);
      place_counts[p][r / kLanes][r % kLanes] += 1;
    }
  }
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t p = 0; p < kCountedPlaces; ++p) counts[r][p] = place_counts[p][r / kLanes][r % kLanes];
}

// The rate of each count of trials: count ÷ 78, or 0 when that is below 0.1 (the division is exact
// IEEE single precision, at compile time as at run time).
constexpr std::array<float, kTrials + 1> kRateOfCount = [] {
  constexpr float kSmallRate = 0.1f;
  std::array<float, kTrials + 1> rates{};
  for (int count = 1; count <= kTrials; ++count) {
    const float rate = static_cast<float>(count) / static_cast<float>(kTrials);
    rates[static_cast<std::size_t>(count)] = rate < kSmallRate ? 0.0f : rate;
  }
  return rates;
}();

template <typename Source>
PlaceRates simulate(std::span<const float> overall_scores, Source& random, TrialWays* ways) {
  const std::size_t n = std::min<std::size_t>(overall_scores.size(), kMaxRunners);
  PlaceCounts counts{};
  std::array<float, kFactorRoom> factors;
  draw_trial_factors(random, static_cast<std::size_t>(kTrials) * n, factors);
  switch ((n + kLanes - 1) / kLanes) {
    case 0:
    case 1: run_trials<1>(overall_scores, n, factors.data(), counts, ways); break;
    case 2: run_trials<2>(overall_scores, n, factors.data(), counts, ways); break;
    case 3: run_trials<3>(overall_scores, n, factors.data(), counts, ways); break;
    case 4: run_trials<4>(overall_scores, n, factors.data(), counts, ways); break;
    default: run_trials<kFullGroups>(overall_scores, n, factors.data(), counts, ways); break;
  }

  PlaceRates rates{};
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t place = 0; place < kCountedPlaces; ++place)
      rates[r][place] = kRateOfCount[static_cast<std::size_t>(counts[r][place])];
  return rates;
}

}  // namespace

PlaceRates simulate_place_rates(std::span<const float> overall_scores, UniformSource& random, TrialWays* ways) {
  return simulate(overall_scores, random, ways);
}

PlaceRates simulate_place_rates(std::span<const float> overall_scores, RandomSource& random, TrialWays* ways) {
  return simulate(overall_scores, random, ways);
}

}  // namespace pavu
