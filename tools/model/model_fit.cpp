#include "tools/model/model_fit.h"

#include <algorithm>
#include <cmath>

#include "common/racecourse.h"

namespace pavu::model {

namespace {

struct Likelihood {
  double value = 0;
  Coefficients gradient{};
  Hessian hessian{};
};

Likelihood likelihood(const std::vector<const RaceSample*>& races, int places, const Coefficients& b,
                      const Coefficients& centre, double penalty) {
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
      double sum = -hessian[i][j];
      for (std::size_t k = 0; k < j; ++k) sum -= factor[i][k] * factor[j][k];
      if (i == j) {
        if (!(sum > 0)) return {};
        factor[i][i] = std::sqrt(sum);
      } else {
        factor[i][j] = sum / factor[j][j];
      }
    }
  }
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

bool same_group(const RaceSample& race, char digit, Surface surface) {
  return race.course_digit == digit && race.surface == surface;
}

}  // namespace

Coefficients fit_coefficients(const std::vector<const RaceSample*>& races, int places, const Coefficients& centre,
                              double penalty, int max_steps) {
  Coefficients b = centre;
  Likelihood here = likelihood(races, places, b, centre, penalty);
  for (int step = 0; step < max_steps; ++step) {
    const Coefficients d = newton_step(here.hessian, here.gradient);
    // Halve the step until the likelihood does not fall; at the peak the full step is already tiny.
    double scale = 1.0, largest = 0;
    for (int halving = 0; halving < 40; ++halving, scale /= 2.0) {
      Coefficients next = b;
      largest = 0;
      for (std::size_t k = 0; k < kFeatureCount; ++k) {
        next[k] = b[k] + scale * d[k];
        largest = std::max(largest, std::fabs(scale * d[k]));
      }
      Likelihood there = likelihood(races, places, next, centre, penalty);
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
  const double in_three = static_cast<double>(std::min(n, kModelledPlaces)) / n;
  for (int i = 0; i < n; ++i) {
    const bool won = race.positions[i] == 1;
    const bool placed = race.positions[i] >= 1 && race.positions[i] <= kModelledPlaces;
    win.rates.add(race.win_rates[i], won, kRateClip);
    win.chance.add(1.0 / n, won, kRateClip);
    win.model.add(chances.win[i], won, kModelClip);
    top_three.rates.add(std::min(1.0, static_cast<double>(race.top_three_rates[i])), placed, kRateClip);
    top_three.chance.add(in_three, placed, kRateClip);
    top_three.model.add(chances.top_three[i], placed, kModelClip);
  }
}

ChanceModel fit_model(const std::vector<RaceSample>& races, const FitSettings& settings) {
  ChanceModel model;
  std::vector<const RaceSample*> fitted;
  for (const RaceSample& race : races)
    if (race.runner_count >= 2 && finishing_order(race.positions, race.runner_count).places_known >= 1) {
      fitted.push_back(&race);
      model.runners += race.runner_count;
    }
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
