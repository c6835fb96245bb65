// The chance model: its own exp and log, the Plackett–Luce chances and likelihood, the Newton fit on
// races drawn from known coefficients, and the model file.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>

#include "tools/model/model_file.h"
#include "tools/model/model_fit.h"
#include "tools/model/reproducible_math.h"

namespace pavu::model {
namespace {

// The library's exp and log serve as the reference here. The bound of 4e-16 times the value is two
// to four units in the last place of a double. The inputs run up to the edges of the range:
// exp(-744) is subnormal and exp(709.7) is just below overflow.
TEST(ReproducibleMath, AgreesWithTheLibraryToAFewUlp) {
  for (double x : {-744.0, -700.5, -30.25, -1.0, -0.3465, -1e-12, 0.0, 1e-300, 0.5, 0.6931471805599453, 1.0, 2.5,
                   10.0, 88.7, 300.0, 709.7}) {
    const double want = std::exp(x);
    // For a subnormal result the relative part of the bound underflows to 0, so 1e-320 keeps a
    // small absolute slack there.
    EXPECT_NEAR(exp_of(x), want, 4e-16 * want + 1e-320) << "exp " << x;
  }
  for (double x : {4.9e-324, 1e-310, 1e-200, 1e-9, 0.001, 0.5, 0.70710678, 0.99999, 1.0, 1.0000001, 1.41421356,
                   2.0, 3.0, 10.0, 1e10, 1e300, 1.7e308}) {
    const double want = std::log(x);
    // Near x = 1 the logarithm goes to 0 and the relative bound with it; 1e-300 only keeps the
    // bound above zero.
    EXPECT_NEAR(log_of(x), want, 4e-16 * std::fabs(want) + 1e-300) << "log " << x;
  }
}

// Overflow, underflow and the poles must give infinity, 0 or NaN as the library functions do, with
// no error raised.
TEST(ReproducibleMath, EdgesAndTheExactBitsOfAFewValues) {
  EXPECT_EQ(exp_of(0.0), 1.0);
  EXPECT_EQ(log_of(1.0), 0.0);
  EXPECT_EQ(exp_of(-1000.0), 0.0);
  EXPECT_EQ(exp_of(1000.0), std::numeric_limits<double>::infinity());
  EXPECT_EQ(log_of(0.0), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(log_of(-1.0)));
  EXPECT_TRUE(std::isnan(exp_of(std::numeric_limits<double>::quiet_NaN())));
  // The bits every build must give (here those of the correctly rounded values): a build that contracts
  // the arithmetic or changes its order shows here.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(exp_of(0.5)), 0x3ffa61298e1e069cULL);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(exp_of(-2.75)), 0x3fb05d93892fa010ULL);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(log_of(0.3)), 0xbff34378fcbda721ULL);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(log_of(7.0)), 0x3fff2272ae325a57ULL);
}

// Each number becomes one runner's overall feature; the other features, and the rows past the
// list, stay 0. The list must not be longer than the feature table, as nothing checks it.
RaceFeatures features_of(std::initializer_list<double> overall) {
  RaceFeatures f{};
  std::size_t i = 0;
  for (double x : overall) f[i++][static_cast<std::size_t>(Feature::overall)] = x;
  return f;
}

// With every other coefficient 0, a runner's strength depends on its overall feature alone, which
// lets the tests work out expected weights by hand.
Coefficients on_overall(double b) {
  Coefficients c{};
  c[static_cast<std::size_t>(Feature::overall)] = b;
  return c;
}

// A race has one winner and three places in the first three, so the win chances add up to 1 and
// the top-three chances to 3. Among 8 equal runners that is 1/8 and 3/8 each.
TEST(PlackettLuce, EqualRunnersShareAlikeAndChancesAddUp) {
  RaceChances equal = race_chances(on_overall(1.0), on_overall(1.0), features_of({0, 0, 0, 0, 0, 0, 0, 0}), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(equal.win[i], 1.0 / 8, 1e-15);
    EXPECT_NEAR(equal.top_three[i], 3.0 / 8, 1e-15);
  }
  RaceChances mixed = race_chances(on_overall(1.3), on_overall(0.7), features_of({1.2, -0.4, 0.3, 2.0, -1.5, 0.0}), 6);
  EXPECT_NEAR(std::accumulate(mixed.win.begin(), mixed.win.end(), 0.0), 1.0, 1e-12);
  EXPECT_NEAR(std::accumulate(mixed.top_three.begin(), mixed.top_three.end(), 0.0), 3.0, 1e-12);
  // Runner 4 has overall 2.0 against runner 1's 1.2, and both coefficients are positive, so it
  // must be the likelier winner.
  EXPECT_GT(mixed.win[3], mixed.win[0]);
  EXPECT_EQ(mixed.win[6], 0.0) << "no chance for a runner the race does not have";
  RaceChances three = race_chances(on_overall(1.0), on_overall(1.0), features_of({1, 2, 3}), 3);
  EXPECT_EQ(three.top_three[0], 1.0) << "in a race of three every runner is in the first three";
}

// The top-three chances are checked against brute force: all 120 finishing orders of five runners,
// each with its Plackett–Luce probability.
TEST(PlackettLuce, TopThreeMatchesEveryFinishingOrderSummed) {
  const RaceFeatures f = features_of({0.9, -0.2, 0.4, -1.1, 0.1});
  const Coefficients b = on_overall(1.7);
  std::array<double, 5> w{};
  // Column 0 must be Feature::overall, the one features_of fills; if the features were reordered,
  // these weights would no longer match the chances under test.
  for (std::size_t i = 0; i < 5; ++i) w[i] = std::exp(1.7 * f[i][0]);
  // The order has to start sorted, because next_permutation stops once it has passed the last
  // ordering; any other start would leave orders out.
  std::array<int, 5> order = {0, 1, 2, 3, 4};
  std::array<double, 5> in_three{};
  do {
    double p = 1, left = std::accumulate(w.begin(), w.end(), 0.0);
    for (int place = 0; place < 5; ++place) {
      // A place goes to a runner with probability of its weight over the weight still unplaced;
      // its weight then leaves the total before the next place.
      p *= w[order[place]] / left;
      left -= w[order[place]];
    }
    // An order counts in full for each of its first three runners, so the sums over all orders are
    // their top-three chances.
    for (int place = 0; place < 3; ++place) in_three[order[place]] += p;
  } while (std::next_permutation(order.begin(), order.end()));
  RaceChances chances = race_chances(b, b, f, 5);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(chances.top_three[i], in_three[i], 1e-12) << "runner " << i + 1;
}

// Places are counted from first and the count stops at the first one that is shared or empty. In
// {2, 1, 1, 3, 4} places 2 and 3 have one holder each, yet the count is 0 because first is shared.
TEST(PlackettLuce, OrderTakesOnlyPlacesHeldByOneRunner) {
  struct Case {
    std::array<int, kMaxRunners> positions;
    int places_known;
  };
  const Case cases[] = {
      {{3, 1, 2, 4, 0}, 3},  // runner 5 did not finish
      {{2, 1, 1, 3, 4}, 0},  // dead heat for first
      {{1, 2, 2, 4, 5}, 1},  // dead heat for second
      {{1, 2, 4, 5, 6}, 2},  // nobody third
  };
  for (const Case& c : cases) {
    FinishingOrder order = finishing_order(c.positions, 5);
    EXPECT_EQ(order.places_known, c.places_known) << c.positions[0] << c.positions[1] << c.positions[2];
  }
  FinishingOrder order = finishing_order({3, 1, 2, 4, 0}, 5);
  // Leaders are indexes from 0, in finishing order: runner 2 won, runner 3 was second and runner 1
  // third, which gives {1, 2, 0}.
  EXPECT_EQ(order.leaders, (std::array<int, 3>{1, 2, 0}));
}

// The analytic derivatives are compared with central differences: the gradient with differences of
// the likelihood, the second derivatives with differences of the gradient. An error in either
// would misdirect the Newton steps of the fit.
TEST(PlackettLuce, GradientAndCurvatureAreThoseOfTheLikelihood) {
  RaceFeatures f{};
  std::mt19937 random(5);
  std::normal_distribution<double> normal;
  for (int i = 0; i < 7; ++i)
    for (double& x : f[i]) x = normal(random);
  const FinishingOrder order = finishing_order({4, 2, 7, 1, 3, 6, 5}, 7);
  Coefficients b = {0.3, -0.2, 0.5, 0.1, -0.4, 0.2};
  auto value_at = [&](const Coefficients& at, Coefficients* g, Hessian* h) {
    // The sums start from zero at every call, so that no evaluation carries over into the next.
    double ll = 0;
    Coefficients gradient{};
    Hessian hessian{};
    add_order_likelihood(at, f, 7, order, 3, ll, gradient, hessian);
    if (g) *g = gradient;
    if (h) *h = hessian;
    return ll;
  };
  Coefficients gradient;
  Hessian hessian;
  value_at(b, &gradient, &hessian);
  // Small enough that the error of the central difference, about the step squared, stays far below
  // the tolerances, and large enough that rounding does not swamp the difference.
  const double step = 1e-5;
  for (std::size_t k = 0; k < kFeatureCount; ++k) {
    Coefficients up = b, down = b;
    up[k] += step;
    down[k] -= step;
    EXPECT_NEAR(gradient[k], (value_at(up, nullptr, nullptr) - value_at(down, nullptr, nullptr)) / (2 * step), 1e-7);
    Coefficients g_up, g_down;
    // Column k of the hessian is the change of the whole gradient along coefficient k. The sign
    // counts: it is the curvature of the log-likelihood itself, not of its negative.
    value_at(up, &g_up, nullptr);
    value_at(down, &g_down, nullptr);
    for (std::size_t l = 0; l < kFeatureCount; ++l)
      EXPECT_NEAR(hessian[l][k], (g_up[l] - g_down[l]) / (2 * step), 1e-6);
  }
}

// Races of `runners` runners with random features, finishing in an order drawn from the chances that
// coefficients `truth` give (every place drawn in turn from the runners left).
std::vector<RaceSample> drawn_races(const Coefficients& truth, int races, int runners, char digit, std::uint32_t seed) {
  // The generator's sequence is fixed by the standard but the distributions' is not, so another
  // standard library may draw other races from the same seed; tests on these races need tolerances
  // that allow for it.
  std::mt19937 random(seed);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform;
  std::vector<RaceSample> samples;
  for (int r = 0; r < races; ++r) {
    RaceSample& s = samples.emplace_back();
    // The surface keeps its default, which the tests below expect to be turf.
    s.course_digit = digit;
    s.runner_count = runners;
    for (int i = 0; i < runners; ++i)
      for (double& x : s.features[i]) x = normal(random);
    std::vector<double> w(static_cast<std::size_t>(runners));
    for (int i = 0; i < runners; ++i) w[i] = std::exp(utility(truth, s.features[i]));
    // Position 0 marks a runner not yet placed, so a new sample must start with all positions 0.
    for (int place = 1; place <= runners; ++place) {
      double left = 0;
      for (int i = 0; i < runners; ++i) left += s.positions[i] ? 0 : w[i];
      // The pick falls somewhere along the remaining weights laid end to end. With weights 2, 1, 1
      // and a pick of 2.5, runner 1 is passed, 0.5 is left, and runner 2 is chosen.
      double pick = uniform(random) * left;
      int chosen = -1;
      for (int i = 0; i < runners && chosen < 0; ++i) {
        if (s.positions[i]) continue;
        if (pick < w[i]) chosen = i;
        pick -= w[i];
      }
      // Rounding in the subtractions can carry the pick past the last weight; the last unplaced
      // runner then takes the place, so that the index below is never -1.
      if (chosen < 0)
        for (int i = runners; i-- > 0 && chosen < 0;)
          if (!s.positions[i]) chosen = i;
      s.positions[chosen] = place;
    }
    // The same rate for every runner, so the rates say nothing about the order.
    for (int i = 0; i < runners; ++i) s.win_rates[i] = s.top_three_rates[i] = 0.5f;
  }
  return samples;
}

TEST(ModelFit, FindsTheCoefficientsTheRacesWereDrawnFrom) {
  const Coefficients truth = {0.9, -0.3, 0.4, 0.0, -0.6, 0.2};
  ChanceModel model = fit_model(drawn_races(truth, 3000, 10, '5', 11));
  EXPECT_EQ(model.races, 3000);
  for (std::size_t k = 0; k < kFeatureCount; ++k) {
    EXPECT_NEAR(model.pooled.win[k], truth[k], 0.1) << feature_names()[k];
    EXPECT_NEAR(model.pooled.top_three[k], truth[k], 0.06) << feature_names()[k];
  }
  // Chances drawn as the first step models them need no shaping.
  EXPECT_NEAR(model.win_shape.log_chance, 1.0, 0.1);
  EXPECT_NEAR(model.win_shape.log_chance_squared, 0.0, 0.1);
  EXPECT_LT(model.in_sample_win.model.brier(), model.in_sample_win.chance.brier());
  EXPECT_LT(model.in_sample_top_three.model.log_loss(), model.in_sample_top_three.chance.log_loss());
}

// Zero coefficients give every runner the weight 1, so the finishing orders are drawn without
// regard to the features, and a fitted coefficient can only be noise.
TEST(ModelFit, FindsNothingWhereThereIsNothing) {
  ChanceModel model = fit_model(drawn_races({}, 2000, 12, '5', 12));
  for (std::size_t k = 0; k < kFeatureCount; ++k) EXPECT_LT(std::fabs(model.pooled.win[k]), 0.08) << feature_names()[k];
  // The race comes from another seed than the fitted ones, and its features are not zero, so a
  // spurious coefficient would push the chances away from 1/12.
  RaceChances chances = model_chances(model, '5', Surface::turf, drawn_races({}, 1, 12, '5', 99)[0].features, 12);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(chances.win[i], 1.0 / 12, 0.03) << "runner " << i + 1;
  EXPECT_NEAR(model.in_sample_win.model.brier() / model.in_sample_win.chance.brier(), 1.0, 0.005);
}

TEST(ModelFit, GroupsWithEnoughRacesGetCoefficientsOfTheirOwn) {
  std::vector<RaceSample> races = drawn_races(on_overall(2.0), 600, 8, '5', 13);  // 東京
  std::vector<RaceSample> few = drawn_races(on_overall(-1.0), 100, 8, '8', 14);   // 京都: too few races
  races.insert(races.end(), few.begin(), few.end());
  ChanceModel model = fit_model(races);
  ASSERT_EQ(model.groups.size(), 1u);
  EXPECT_EQ(model.groups[0].course_digit, '5');
  EXPECT_EQ(model.groups[0].races, 600);
  // The pooled coefficients also take in the 100 races drawn with -1.0, so they lie below what
  // 東京's own races support.
  EXPECT_GT(model.groups[0].win[0], model.pooled.win[0] + 0.2) << "東京's own races pull its coefficients their way";
  // Addresses are compared: the fallback is the model's own pooled set, not a copy, so the
  // reference is good only as long as the model lives.
  EXPECT_EQ(&coefficients_for(model, '8', Surface::turf), &model.pooled);
  EXPECT_EQ(&coefficients_for(model, '5', Surface::dirt), &model.pooled);
}

TEST(ModelFile, TheSameRacesGiveTheSameBytesAndTheFileReadsBackExactly) {
  ChanceModel model = fit_model(drawn_races({0.7, 0.1, 0.2, -0.1, -0.3, 0.05}, 700, 9, '5', 15));
  // The fit is given only the races, so the caller fills in the date and the meeting codes
  // afterwards.
  model.fitted_until = "1997-06-30";
  model.meeting_codes = {"9612155", "9612158"};
  const std::string json = model_json(model);
  ChanceModel again = fit_model(drawn_races({0.7, 0.1, 0.2, -0.1, -0.3, 0.05}, 700, 9, '5', 15));
  again.fitted_until = model.fitted_until;
  again.meeting_codes = model.meeting_codes;
  EXPECT_EQ(model_json(again), json);

  ChanceModel read = read_model_json(json);
  EXPECT_EQ(read.fitted_until, "1997-06-30");
  EXPECT_EQ(read.meeting_codes, model.meeting_codes);
  EXPECT_EQ(read.races, model.races);
  // Equality is exact from here on: the file must carry enough digits to restore every double to
  // the bit.
  EXPECT_EQ(read.pooled.win, model.pooled.win);
  EXPECT_EQ(read.pooled.top_three, model.pooled.top_three);
  ASSERT_EQ(read.groups.size(), 1u);
  EXPECT_EQ(read.groups[0].win, model.groups[0].win);
  EXPECT_EQ(read.groups[0].surface, Surface::turf);
  EXPECT_EQ(read.win_shape.log_chance, model.win_shape.log_chance);
  EXPECT_EQ(read.win_shape.log_chance_squared, model.win_shape.log_chance_squared);
  EXPECT_NE(json.find("\"course\": \"東京\""), std::string::npos);
}

TEST(ModelFile, WhatIsNotAModelIsRefusedWithTheReason) {
  ChanceModel model = fit_model(drawn_races({}, 50, 8, '5', 16));
  const std::string good = model_json(model);
  // Only the first occurrence is replaced. If the text is not there, find gives npos and replace
  // throws, so a renamed key in the file format fails the test instead of passing unnoticed.
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;
    std::string_view reason;
  };
  const Case cases[] = {
      {"", "value expected"},
      {good + "x", "text after the end"},
      {good.substr(0, good.size() / 2), "not a model file"},  // cut short
      {"[1, 2]", "no JSON object"},
      {replaced("pavu-chance-model", "another"), "\"format\""},
      {replaced("\"version\": 1", "\"version\": 2"), "version 2"},
      {replaced("\"rest\"", "\"weight\""), "features"},
      {replaced("\"pooled\"", "\"pool\""), "\"pooled\" missing"},
      {replaced("\"win\": [", "\"win\": [1, "), "7 coefficients"},
      {replaced("\"log_chance\":", "\"chance\":"), "\"log_chance\" missing"},
  };
  for (const Case& c : cases) {
    try {
      read_model_json(c.text);
      // This records the failure without leaving the loop, so the remaining cases still run; an
      // exception of another type would end the test.
      ADD_FAILURE() << "read: " << c.reason;
    } catch (const ModelFileError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

// The date becomes year * 10000 + month * 100 + day, so numbers compare in date order. Months and
// days need two digits, and values such as month 13, month 0 or day 32 give no number.
TEST(ModelFile, DatesOfTheFittingWindow) {
  EXPECT_EQ(date_number("1997-06-30"), 19970630);
  for (std::string_view bad : {"1997-6-30", "19970630", "1997-13-01", "1997-00-10", "1997-06-32", "199a-06-30", ""})
    EXPECT_FALSE(date_number(bad)) << bad;
}

}  // namespace
}  // namespace pavu::model
