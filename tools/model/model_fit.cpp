#include "tools/model/model_fit.h"

#include <algorithm>
#include <cmath>

#include "common/racecourse.h"
#include "common/reproducible_math.h"

namespace pavu::model {

namespace {

// Value, slope and curvature at one b, kept together so that an accepted step already brings the
// derivatives for the next one.
struct Likelihood {
  double value = 0;
  Coefficients gradient{};
  Hessian hessian{};
};

Likelihood likelihood(const std::vector<const RaceSample*>& races, int places, const Coefficients& b,
                      const Coefficients& centre, double penalty) {
  // The penalty goes into all three parts, so that they stay derivatives of one function. With
  // penalty 40, a coefficient 0.5 above its centre takes 40 × 0.25 / 2 = 5 off the value and 20
  // off the slope.
  Likelihood l;
  for (const RaceSample* race : races) {
    const FinishingOrder order = finishing_order(race->positions, race->runner_count);
    add_order_likelihood(b, race->features, race->runner_count, order, places, l.value, l.gradient, l.hessian);
  }
  for (std::size_t k = 0; k < kFeatureCount; ++k) {
    const double d = b[k] - centre[k];
    l.value -= penalty * d * d / 2.0;
    l.gradient[k] -= penalty * d;
    l.hessian[k][k] -= penalty;
  }
  return l;
}

// Solves (−H) d = g by the Cholesky factors of −H, which the penalty keeps positive definite. Empty
// (all zero) when it is not, which only rounding on a degenerate sample can cause.
Coefficients newton_step(const Hessian& hessian, const Coefficients& gradient) {
  constexpr std::size_t K = kFeatureCount;
  Hessian factor{};
  for (std::size_t i = 0; i < K; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      // Only the lower triangle is filled, row by row: each entry needs those to its left and the
      // earlier rows, so the loops must keep this order.
      double sum = -hessian[i][j];
      for (std::size_t k = 0; k < j; ++k) sum -= factor[i][k] * factor[j][k];
      if (i == j) {
        // The negated test also catches NaN, before the square root and the divisions. The zero
        // step returned ends the loop in fit_coefficients, whose largest move is then 0.
        if (!(sum > 0)) return {};
        factor[i][i] = std::sqrt(sum);
      } else {
        factor[i][j] = sum / factor[j][j];
      }
    }
  }
  // Two triangular solves: L y = g downwards, then Lᵀ d = y upwards, which reads factor[k][i]
  // because the upper half was never filled.
  Coefficients y{}, d{};
  for (std::size_t i = 0; i < K; ++i) {
    double sum = gradient[i];
    for (std::size_t k = 0; k < i; ++k) sum -= factor[i][k] * y[k];
    y[i] = sum / factor[i][i];
  }
  for (std::size_t i = K; i-- > 0;) {
    double sum = y[i];
    for (std::size_t k = i + 1; k < K; ++k) sum -= factor[k][i] * d[k];
    d[i] = sum / factor[i][i];
  }
  return d;
}

// The calibration of the chances to finish in the first three: c and d maximising the likelihood of
// who did, runner by runner, under logit t' = c + d logit t (a logistic regression on logit t, by
// Newton steps on its concave log-likelihood), less penalty × (c² + (d − 1)²) / 2. The slope is kept
// above 0 so that a higher chance stays higher: where the best slope is not, the chances tell nothing
// and the slope all but evens them out, only the offset fitted.
ChanceCalibration fit_calibration(const std::vector<double>& logits, const std::vector<bool>& happened, double penalty,
                                  int max_steps) {
  constexpr double kFlattest = 1e-6;
  auto log_likelihood = [&](const ChanceCalibration& at) {
    double sum = -penalty * (at.offset * at.offset + (at.slope - 1) * (at.slope - 1)) / 2;
    for (std::size_t i = 0; i < logits.size(); ++i) {
      const double z = at.offset + at.slope * logits[i];
      // log σ(−z), then log σ(z) = z + log σ(−z), without overflow for large |z|.
      const double log_not = z > 0 ? -z - log_of(1 + exp_of(-z)) : -log_of(1 + exp_of(z));
      sum += happened[i] ? log_not + z : log_not;
    }
    return sum;
  };
  auto newton = [&](ChanceCalibration fit, bool slope_fixed) {
    double here = log_likelihood(fit);
    for (int step = 0; step < max_steps; ++step) {
      double g0 = -penalty * fit.offset, g1 = -penalty * (fit.slope - 1), h00 = penalty, h01 = 0, h11 = penalty;
      for (std::size_t i = 0; i < logits.size(); ++i) {
        const double x = logits[i], p = 1 / (1 + exp_of(-(fit.offset + fit.slope * x)));
        const double r = (happened[i] ? 1.0 : 0.0) - p, w = p * (1 - p);
        g0 += r;
        g1 += r * x;
        h00 += w;
        h01 += w * x;
        h11 += w * x * x;
      }
      double d0 = g0 / h00, d1 = 0;
      if (!slope_fixed) {
        const double det = h00 * h11 - h01 * h01;
        if (!(det > 0)) break;
        d0 = (h11 * g0 - h01 * g1) / det;
        d1 = (h00 * g1 - h01 * g0) / det;
      }
      double scale = 1.0;
      bool moved = false;
      for (int halving = 0; halving < 40 && !moved; ++halving, scale /= 2.0) {
        const ChanceCalibration next{fit.offset + scale * d0, fit.slope + scale * d1};
        const double there = log_likelihood(next);
        if (there >= here) {
          fit = next;
          here = there;
          moved = true;
        }
      }
      if (!moved || std::max(std::fabs(scale * d0), std::fabs(scale * d1)) < 1e-10) break;
    }
    return fit;
  };
  const ChanceCalibration fit = newton(ChanceCalibration{}, false);
  if (fit.slope > kFlattest) return fit;
  return newton(ChanceCalibration{fit.offset, kFlattest}, true);
}

bool same_group(const RaceSample& race, char digit, Surface surface) {
  return race.course_digit == digit && race.surface == surface;
}

}  // namespace

Coefficients fit_coefficients(const std::vector<const RaceSample*>& races, int places, const Coefficients& centre,
                              double penalty, int max_steps) {
  // The penalty is zero at the centre and no accepted step lowers the value, so the result is
  // never less likely than the centre. Without races the centre itself comes back.
  Coefficients b = centre;
  Likelihood here = likelihood(races, places, b, centre, penalty);
  for (int step = 0; step < max_steps; ++step) {
    const Coefficients d = newton_step(here.hessian, here.gradient);
    // Halve the step until the likelihood does not fall; at the peak the full step is already tiny.
    double scale = 1.0, largest = 0;
    for (int halving = 0; halving < 40; ++halving, scale /= 2.0) {
      Coefficients next = b;
      // Reset for each try, so that the stopping test below sees the last step tried. After 40
      // failed tries b is unchanged and the scale was 2^-39, about 1.8e-12.
      largest = 0;
      for (std::size_t k = 0; k < kFeatureCount; ++k) {
        next[k] = b[k] + scale * d[k];
        largest = std::max(largest, std::fabs(scale * d[k]));
      }
      Likelihood there = likelihood(races, places, next, centre, penalty);
      // Equality is accepted because near the peak a good step may change nothing but rounding. A
      // NaN value fails the test, so that step is halved.
      if (there.value >= here.value) {
        b = next;
        here = there;
        break;
      }
    }
    if (largest < 1e-10) break;
  }
  return b;
}

void add_race_to_scores(const RaceSample& race, const RaceChances& chances, ScoreTriple& win,
                        ScoreTriple& top_three) {
  const int n = race.runner_count;
  // The share of a runner picked blindly: 3 / 12 = 0.25 among twelve, 1 among two.
  const double in_three = static_cast<double>(std::min(n, kModelledPlaces)) / n;
  for (int i = 0; i < n; ++i) {
    const bool won = race.positions[i] == 1;
    // Position 0, a runner that did not finish, must not count as placed. Runners sharing a place
    // each count.
    const bool placed = race.positions[i] >= 1 && race.positions[i] <= kModelledPlaces;
    win.rates.add(race.win_rates[i], won, kRateClip);
    win.chance.add(1.0 / n, won, kRateClip);
    win.model.add(chances.win[i], won, kModelClip);
    top_three.rates.add(std::min(1.0, static_cast<double>(race.top_three_rates[i])), placed, kRateClip);
    top_three.chance.add(in_three, placed, kRateClip);
    top_three.model.add(chances.top_three[i], placed, kModelClip);
  }
}

namespace {

// The coefficients and the two shapes, fitted on the races.
ChanceModel fit_coefficients_and_shapes(const std::vector<const RaceSample*>& fitted, const FitSettings& settings) {
  ChanceModel model;
  for (const RaceSample* race : fitted) model.runners += race->runner_count;
  model.races = static_cast<int>(fitted.size());

  model.pooled.races = model.races;
  model.pooled.win = fit_coefficients(fitted, 1, {}, settings.pooled_penalty, settings.max_steps);
  model.pooled.top_three = fit_coefficients(fitted, kModelledPlaces, {}, settings.pooled_penalty, settings.max_steps);

  for (const Racecourse& course : racecourses()) {
    for (Surface surface : {Surface::turf, Surface::dirt}) {
      std::vector<const RaceSample*> group;
      for (const RaceSample* race : fitted)
        if (same_group(*race, course.digit, surface)) group.push_back(race);
      if (static_cast<int>(group.size()) < settings.group_races) continue;
      GroupCoefficients& g = model.groups.emplace_back();
      g.course_digit = course.digit;
      g.surface = surface;
      g.races = static_cast<int>(group.size());
      g.win = fit_coefficients(group, 1, model.pooled.win, settings.group_penalty, settings.max_steps);
      g.top_three =
          fit_coefficients(group, kModelledPlaces, model.pooled.top_three, settings.group_penalty, settings.max_steps);
    }
  }

  // The shaping steps, fitted on the first step's chances of the same races: the winner alone, and the
  // first three places in turn.
  auto fit_shape = [&](int places, auto first_coefficients) {
    std::vector<RaceSample> shaped;
    shaped.reserve(fitted.size());
    for (const RaceSample* race : fitted) {
      RaceSample& s = shaped.emplace_back(*race);
      const GroupCoefficients& c = coefficients_for(model, race->course_digit, race->surface);
      s.features = shape_features(win_chances(first_coefficients(c), race->features, race->runner_count), race->runner_count);
    }
    std::vector<const RaceSample*> shaped_races;
    for (const RaceSample& race : shaped) shaped_races.push_back(&race);
    const Coefficients unshaped = shape_coefficients(ChanceShape{});
    const Coefficients shape = fit_coefficients(shaped_races, places, unshaped, settings.shape_penalty, settings.max_steps);
    if (is_rising({shape[0], shape[1]})) return ChanceShape{shape[0], shape[1]};
    // The likelihood is concave, so the best rising shape lies on the edge of the rising ones: b a
    // fixed share of a, just inside the edge, a fitted alone on the one feature L + L² / 10 × that
    // share. Where even that a is not above 0 the chances tell nothing, and the shape all but evens
    // them out.
    constexpr double kEdgeShare = 1.0 / 140.0;
    for (RaceSample& race : shaped)
      for (int i = 0; i < race.runner_count; ++i) {
        race.features[i][0] += kEdgeShare * race.features[i][1];
        race.features[i][1] = 0;
      }
    const double a = fit_coefficients(shaped_races, places, unshaped, settings.shape_penalty, settings.max_steps)[0];
    constexpr double kFlattest = 1e-6;
    return a > kFlattest ? ChanceShape{a, kEdgeShare * a} : ChanceShape{kFlattest, 0.0};
  };
  model.win_shape = fit_shape(1, [](const GroupCoefficients& c) { return c.win; });
  model.top_three_shape = fit_shape(kModelledPlaces, [](const GroupCoefficients& c) { return c.top_three; });

  return model;
}

}  // namespace

ChanceModel fit_model(const std::vector<RaceSample>& races, const FitSettings& settings) {
  std::vector<const RaceSample*> fitted;
  for (const RaceSample& race : races)
    if (race.runner_count >= 2 && finishing_order(race.positions, race.runner_count).places_known >= 1)
      fitted.push_back(&race);
  ChanceModel model = fit_coefficients_and_shapes(fitted, settings);

  // The last step of the chances to finish in the first three. Chances of the races a model was fitted
  // on are closer to what happened there than they will be on other days, so the step is fitted on
  // chances each race gets from a model fitted without it: the races are taken in two alternate halves,
  // each half's chances from the model of the other half. Races of three runners or fewer give every
  // runner a chance of 1 and tell nothing.
  std::array<std::vector<const RaceSample*>, 2> halves;
  for (std::size_t r = 0; r < fitted.size(); ++r) halves[r % 2].push_back(fitted[r]);
  const std::array<ChanceModel, 2> half_models = {fit_coefficients_and_shapes(halves[1], settings),
                                                  fit_coefficients_and_shapes(halves[0], settings)};
  std::vector<double> logits;
  std::vector<bool> in_three;
  for (std::size_t h = 0; h < 2; ++h)
    for (const RaceSample* race : halves[h]) {
      const int n = race->runner_count;
      if (n <= kModelledPlaces) continue;
      // The half model's calibration is the identity.
      const RaceChances chances = model_chances(half_models[h], race->course_digit, race->surface, race->features, n);
      for (int i = 0; i < n; ++i) {
        const double t = std::clamp(chances.top_three[i], kSmallestChance, 1.0 - 1e-16);
        logits.push_back(log_of(t) - log_of(1.0 - t));
        in_three.push_back(race->positions[i] >= 1 && race->positions[i] <= kModelledPlaces);
      }
    }
  model.top_three_calibration = fit_calibration(logits, in_three, settings.shape_penalty, settings.max_steps);

  for (const RaceSample* race : fitted)
    add_race_to_scores(*race,
                       model_chances(model, race->course_digit, race->surface, race->features, race->runner_count),
                       model.in_sample_win, model.in_sample_top_three);
  for (const ScoreTriple* scores : {&model.in_sample_win, &model.in_sample_top_three})
    for (const ProbabilityScore* score : {&scores->rates, &scores->chance, &scores->model})
      if (!std::isfinite(score->brier()) || !std::isfinite(score->log_loss()))
        throw NonFiniteNumber("the fitted chance model scores its own races with a number that is not finite");
  return model;
}

}  // namespace pavu::model
