/*
 * Turns features into chances, and observed orders into a likelihood with its derivatives,
 * choosing runners place by place in proportion to e^utility. For fitting, finishing_order first
 * reduces the positions to the places that are certain, and add_order_likelihood then takes one
 * stage for each. Utilities are measured from the largest before they are exponentiated, which
 * leaves the ratios between runners as they are.
 */
#include "tools/model/plackett_luce.h"

#include <algorithm>

#include "tools/model/reproducible_math.h"

namespace pavu::model {

namespace {

// e^(b · x_i − the largest b · x), so that the weights neither overflow nor all vanish.
std::array<double, kMaxRunners> runner_weights(const Coefficients& b, const RaceFeatures& features, int n) {
  std::array<double, kMaxRunners> u{}, w{};
  double largest = 0;
  for (int i = 0; i < n; ++i) {
    u[i] = utility(b, features[i]);
    // The first runner sets the maximum whatever its sign, as all utilities may be negative.
    // Utilities of 800 and 799 become weights 1 and about 0.368, where e^800 would overflow.
    if (i == 0 || u[i] > largest) largest = u[i];
  }
  for (int i = 0; i < n; ++i) w[i] = exp_of(u[i] - largest);
  return w;
}

}  // namespace

double utility(const Coefficients& b, const FeatureRow& x) {
  double sum = 0;
  for (std::size_t k = 0; k < kFeatureCount; ++k) sum += b[k] * x[k];
  return sum;
}

RaceChances race_chances(const Coefficients& win, const Coefficients& top_three, const RaceFeatures& features,
                         int runner_count) {
  RaceChances chances;
  const int n = std::clamp(runner_count, 0, kMaxRunners);
  if (n == 0) return chances;

  const std::array<double, kMaxRunners> w = runner_weights(win, features, n);
  double total = 0;
  for (int i = 0; i < n; ++i) total += w[i];
  for (int i = 0; i < n; ++i) chances.win[i] = w[i] / total;

  if (n <= kModelledPlaces) {
    for (int i = 0; i < n; ++i) chances.top_three[i] = 1.0;
    return chances;
  }
  // Every way the first three places can go: a first, b second, c third.
  const std::array<double, kMaxRunners> v = runner_weights(top_three, features, n);
  double all = 0;
  for (int i = 0; i < n; ++i) all += v[i];
  for (int a = 0; a < n; ++a) {
    const double p_a = v[a] / all;
    chances.top_three[a] += p_a;
    const double left_a = all - v[a];
    for (int b = 0; b < n; ++b) {
      if (b == a) continue;
      // With four equal runners p_a is 1/4, p_ab 1/12 and each third place 1/24, so a runner
      // collects 1/4 + 3/12 + 6/24 = 3/4.
      const double p_ab = p_a * (v[b] / left_a);
      chances.top_three[b] += p_ab;
      const double left_ab = left_a - v[b];
      for (int c = 0; c < n; ++c) {
        if (c == a || c == b) continue;
        chances.top_three[c] += p_ab * (v[c] / left_ab);
      }
    }
  }
  // Rounding in the long sum can carry a near certainty just past 1.
  for (int i = 0; i < n; ++i) chances.top_three[i] = std::min(chances.top_three[i], 1.0);
  return chances;
}

FinishingOrder finishing_order(const std::array<int, kMaxRunners>& positions, int runner_count) {
  FinishingOrder order;
  const int n = std::clamp(runner_count, 0, kMaxRunners);
  for (int place = 1; place <= kModelledPlaces; ++place) {
    int holder = -1, holders = 0;
    for (int i = 0; i < n; ++i)
      if (positions[i] == place) {
        holder = i;
        ++holders;
      }
    // A tie or a gap ends the known order: positions 1, 2, 2, 4 give only the winner.
    if (holders != 1) break;
    order.leaders[order.places_known++] = holder;
  }
  return order;
}

void add_order_likelihood(const Coefficients& b, const RaceFeatures& features, int runner_count,
                          const FinishingOrder& order, int places, double& log_likelihood, Coefficients& gradient,
                          Hessian& hessian) {
  const int n = std::clamp(runner_count, 0, kMaxRunners);
  std::array<double, kMaxRunners> u{};
  for (int i = 0; i < n; ++i) u[i] = utility(b, features[i]);
  std::array<bool, kMaxRunners> placed{};
  // An order known for fewer places adds fewer stages, and one with none adds nothing.
  const int stages = std::min(places, order.places_known);
  for (int s = 0; s < stages; ++s) {
    // The runners left choose the place: log e^(u_c) / Σ e^(u_j), its slope x_c − E[x] and its
    // curvature −Cov[x] under the chances of the runners left.
    double largest = 0;
    // The largest is sought again at each stage. Measured from a strong favourite already placed,
    // the weights of the others could all round to 0 and leave a total of 0.
    bool first = true;
    for (int j = 0; j < n; ++j)
      if (!placed[j] && (first || u[j] > largest)) {
        largest = u[j];
        first = false;
      }
    std::array<double, kMaxRunners> w{};
    double total = 0;
    for (int j = 0; j < n; ++j)
      if (!placed[j]) {
        w[j] = exp_of(u[j] - largest);
        total += w[j];
      }
    Coefficients mean{};
    for (int j = 0; j < n; ++j)
      if (!placed[j])
        for (std::size_t k = 0; k < kFeatureCount; ++k) mean[k] += w[j] / total * features[j][k];
    const int chosen = order.leaders[s];
    // Worked from the utilities, because the weight of a far outsider may have rounded to 0 and
    // its logarithm would be −infinity.
    log_likelihood += u[chosen] - largest - log_of(total);
    for (std::size_t k = 0; k < kFeatureCount; ++k) gradient[k] += features[chosen][k] - mean[k];
    for (int j = 0; j < n; ++j) {
      if (placed[j]) continue;
      const double p = w[j] / total;
      for (std::size_t k = 0; k < kFeatureCount; ++k) {
        const double dk = features[j][k] - mean[k];
        for (std::size_t l = 0; l < kFeatureCount; ++l) hessian[k][l] -= p * dk * (features[j][l] - mean[l]);
      }
    }
    // Removed only now: the chosen runner belongs to the field of its own place, but not to that
    // of the next.
    placed[chosen] = true;
  }
}

}  // namespace pavu::model
