#include "tools/model/plackett_luce.h"

#include <algorithm>
#include <initializer_list>

#include "common/reproducible_math.h"

namespace pavu::model {

namespace {

std::array<double, kMaxRunners> utilities(const Coefficients& b, const RaceFeatures& features, int n) {
  std::array<double, kMaxRunners> u{};
  for (int i = 0; i < n; ++i) u[i] = utility(b, features[i]);
  return u;
}

// The runner of the largest utility among those not in `out` (−1 when none is left).
int largest_left(const std::array<double, kMaxRunners>& u, int n, std::initializer_list<int> out) {
  int best = -1;
  for (int i = 0; i < n; ++i) {
    if (std::find(out.begin(), out.end(), i) != out.end()) continue;
    if (best < 0 || u[i] > u[best]) best = i;
  }
  return best;
}

}  // namespace

double utility(const Coefficients& b, const FeatureRow& x) {
  double sum = 0;
  for (std::size_t k = 0; k < kFeatureCount; ++k) sum += b[k] * x[k];
  return sum;
}

std::array<double, kMaxRunners> win_chances(const Coefficients& b, const RaceFeatures& features, int runner_count) {
  std::array<double, kMaxRunners> chances{};
  const int n = std::clamp(runner_count, 0, kMaxRunners);
  if (n == 0) return chances;
  const std::array<double, kMaxRunners> u = utilities(b, features, n);
  // e^(u − the largest u): the largest weight is 1, so the total is at least 1 and never vanishes.
  const double largest = u[static_cast<std::size_t>(largest_left(u, n, {}))];
  double total = 0;
  for (int i = 0; i < n; ++i) total += (chances[i] = exp_of(u[i] - largest));
  for (int i = 0; i < n; ++i) chances[i] /= total;
  return chances;
}

std::array<double, kMaxRunners> top_three_chances(const Coefficients& coefficients, const RaceFeatures& features,
                                                  int runner_count) {
  std::array<double, kMaxRunners> chances{};
  const int n = std::clamp(runner_count, 0, kMaxRunners);
  if (n <= kModelledPlaces) {
    for (int i = 0; i < n; ++i) chances[i] = 1.0;
    return chances;
  }
  const std::array<double, kMaxRunners> u = utilities(coefficients, features, n);
  // Each place is chosen among the runners left, with weights taken against the largest utility left,
  // which is one of the three largest of the race: so the weights of every stage are e^(u − one of three
  // values), the largest of them 1. Each stage's total is summed over the runners left, never found by
  // taking the placed ones' weights off the whole (which cancels to 0 when a runner dominates), and is
  // at least 1; a weight too small for a double is 0 and its terms are left out.
  const int first = largest_left(u, n, {});
  const int second = largest_left(u, n, {first});
  const int leaders[3] = {first, second, largest_left(u, n, {first, second})};
  std::array<std::array<double, kMaxRunners>, 3> weight{};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < n; ++i) weight[k][i] = exp_of(u[i] - u[static_cast<std::size_t>(leaders[k])]);
  // The weights against the largest utility of the runners left when `a` and `b` are placed.
  auto weights_without = [&](int a, int b) -> const std::array<double, kMaxRunners>& {
    for (int k = 0; k < 3; ++k)
      if (leaders[k] != a && leaders[k] != b) return weight[k];
    return weight[2];  // not reached: three leaders, at most two placed
  };
  const std::array<double, kMaxRunners>& w = weight[0];
  double all = 0;
  for (int i = 0; i < n; ++i) all += w[i];
  for (int a = 0; a < n; ++a) {
    const double p_a = w[a] / all;
    if (p_a == 0) continue;
    chances[a] += p_a;
    const std::array<double, kMaxRunners>& w_a = weights_without(a, -1);
    double left_a = 0;
    for (int j = 0; j < n; ++j)
      if (j != a) left_a += w_a[j];
    for (int b = 0; b < n; ++b) {
      if (b == a) continue;
      const double p_ab = p_a * (w_a[b] / left_a);
      if (p_ab == 0) continue;
      chances[b] += p_ab;
      const std::array<double, kMaxRunners>& w_ab = weights_without(a, b);
      double left_ab = 0;
      for (int j = 0; j < n; ++j)
        if (j != a && j != b) left_ab += w_ab[j];
      for (int c = 0; c < n; ++c)
        if (c != a && c != b) chances[c] += p_ab * (w_ab[c] / left_ab);
    }
  }
  for (int i = 0; i < n; ++i) chances[i] = std::min(chances[i], 1.0);
  return chances;
}

RaceChances race_chances(const Coefficients& win, const Coefficients& top_three, const RaceFeatures& features,
                         int runner_count) {
  return {win_chances(win, features, runner_count), top_three_chances(top_three, features, runner_count)};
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
