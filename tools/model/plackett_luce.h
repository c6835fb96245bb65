// The finishing order as a sequence of choices: each place goes to one of the runners not yet placed,
// runner i with a chance proportional to e^(b · x_i), b the coefficients and x_i the runner's features
// (Plackett–Luce; for the winner alone, the conditional logit). The model's chances of a race, and the
// likelihood of an observed order with its slopes for fitting the coefficients.
#pragma once

#include <array>

#include "tools/model/runner_features.h"

namespace pavu::model {

using Coefficients = std::array<double, kFeatureCount>;
using Hessian = std::array<std::array<double, kFeatureCount>, kFeatureCount>;

// The places a likelihood can look at: the first three.
inline constexpr int kModelledPlaces = 3;

struct RaceChances {
  std::array<double, kMaxRunners> win{};        // runner i at index i - 1; they sum to 1
  std::array<double, kMaxRunners> top_three{};  // they sum to min(3, runners)
};

// b · x, the terms added in feature order.
double utility(const Coefficients& b, const FeatureRow& x);

// The chance of each runner to win under b, and to finish in the first three (each place chosen in turn
// from the runners left); every chance finite when the utilities are.
std::array<double, kMaxRunners> win_chances(const Coefficients& b, const RaceFeatures& features, int runner_count);
std::array<double, kMaxRunners> top_three_chances(const Coefficients& b, const RaceFeatures& features,
                                                  int runner_count);

// The chance of each runner to win under `win`, and to finish in the first three under `top_three`,
// each place chosen in turn from the runners left.
RaceChances race_chances(const Coefficients& win, const Coefficients& top_three, const RaceFeatures& features,
                         int runner_count);

// The runners (from 0) that took the first places, as far as each place was held by exactly one runner:
// places_known of them. positions[i] is runner i + 1's finishing position, 0 when it did not finish.
struct FinishingOrder {
  std::array<int, kModelledPlaces> leaders{};
  int places_known = 0;
};
FinishingOrder finishing_order(const std::array<int, kMaxRunners>& positions, int runner_count);

// Adds the log-likelihood of the first `places` known places of the order to `log_likelihood`, its
// gradient in b to `gradient` and its (negative definite) second derivatives to `hessian`.
void add_order_likelihood(const Coefficients& b, const RaceFeatures& features, int runner_count,
                          const FinishingOrder& order, int places, double& log_likelihood, Coefficients& gradient,
                          Hessian& hessian);

}  // namespace pavu::model
