// The chance model: the Plackett–Luce chances and likelihood, the Newton fit on
// races drawn from known coefficients, and the model file.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "tools/model/model_file.h"
#include "tools/model/model_fit.h"
#include "common/reproducible_math.h"

namespace pavu::model {
namespace {

// Sets only the overall feature, one value per runner in list order, and leaves every other
// feature at 0. Paired with on_overall(b), a runner's weight is then e^(b·x), which is what lets
// the tests below work out their expected chances by hand. The index is not checked, so the list
// must not be longer than a race can hold.
RaceFeatures features_of(std::initializer_list<double> overall) {
  RaceFeatures f{};
  std::size_t i = 0;
  for (double x : overall) f[i++][static_cast<std::size_t>(Feature::overall)] = x;
  return f;
}

Coefficients on_overall(double b) {
  Coefficients c{};
  c[static_cast<std::size_t>(Feature::overall)] = b;
  return c;
}

// With all features 0 each weight is e^0 = 1, so a runner of eight wins with chance 1/8 and takes
// one of the three places with chance 3/8, whatever the coefficients.
TEST(PlackettLuce, EqualRunnersShareAlikeAndChancesAddUp) {
  RaceChances equal = race_chances(on_overall(1.0), on_overall(1.0), features_of({0, 0, 0, 0, 0, 0, 0, 0}), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(equal.win[i], 1.0 / 8, 1e-15);
    EXPECT_NEAR(equal.top_three[i], 3.0 / 8, 1e-15);
  }
  // The two coefficient sets differ on purpose (1.3 to win, 0.7 for the first three). The sums
  // must hold for each set by itself: one winner and three places are handed out in every race.
  RaceChances mixed = race_chances(on_overall(1.3), on_overall(0.7), features_of({1.2, -0.4, 0.3, 2.0, -1.5, 0.0}), 6);
  EXPECT_NEAR(std::accumulate(mixed.win.begin(), mixed.win.end(), 0.0), 1.0, 1e-12);
  EXPECT_NEAR(std::accumulate(mixed.top_three.begin(), mixed.top_three.end(), 0.0), 3.0, 1e-12);
  EXPECT_GT(mixed.win[3], mixed.win[0]);
  EXPECT_EQ(mixed.win[6], 0.0) << "no chance for a runner the race does not have";
  // Compared exactly, not within a tolerance: with three runners the chance has to be 1 itself,
  // not a sum that rounds to nearly 1.
  RaceChances three = race_chances(on_overall(1.0), on_overall(1.0), features_of({1, 2, 3}), 3);
  EXPECT_EQ(three.top_three[0], 1.0) << "in a race of three every runner is in the first three";
}

// Checks the computed chances against brute force: all 5! = 120 finishing orders are listed, the
// chance of each is worked out place by place, and it is credited to the three runners in front.
TEST(PlackettLuce, TopThreeMatchesEveryFinishingOrderSummed) {
  const RaceFeatures f = features_of({0.9, -0.2, 0.4, -1.1, 0.1});
  const Coefficients b = on_overall(1.7);
  std::array<double, 5> w{};
  // Reads the feature by index 0, so this relies on Feature::overall being the first feature. If
  // the order of the features changes, this line has to change with it.
  for (std::size_t i = 0; i < 5; ++i) w[i] = std::exp(1.7 * f[i][0]);
  // Must start in ascending order, because std::next_permutation only visits the orders that come
  // after the one it is given.
  std::array<int, 5> order = {0, 1, 2, 3, 4};
  std::array<double, 5> in_three{};
  do {
    double p = 1, left = std::accumulate(w.begin(), w.end(), 0.0);
    for (int place = 0; place < 5; ++place) {
      // The runner in this place is chosen among those still left, so its weight is divided by the
      // weight that remains. For the order 0, 1, 2 and so on the factors are w0/W, then w1/(W -
      // w0), then w2/(W - w0 - w1).
      p *= w[order[place]] / left;
      left -= w[order[place]];
    }
    // The chance of the whole order goes to each of its first three runners. Summed over all
    // orders, that is the chance of finishing in the first three.
    for (int place = 0; place < 3; ++place) in_three[order[place]] += p;
  } while (std::next_permutation(order.begin(), order.end()));
  RaceChances chances = race_chances(b, b, f, 5);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(chances.top_three[i], in_three[i], 1e-12) << "runner " << i + 1;
}

TEST(PlackettLuce, RunnersFarAheadLeaveTheOthersTheirShareWithoutCancellingOrVanishing) {
  // Weights of the others below 1e-43 of the leaders' (cancelling to 0 when taken off the whole) or
  // below what a double holds (vanishing): the places behind the leaders are still shared by the others.
  struct Case {
    std::vector<double> overall;
    std::vector<double> top_three;
  };
  // The shares left behind the leaders. q: one leader is sure of a place, so two places remain for
  // seven equal runners. r: two leaders, one place for six. s: two leaders, one place for four.
  const double q = 2.0 / 7, r = 1.0 / 6, s = 1.0 / 4;
  // A utility of 800 or 1500 cannot simply be exponentiated, since a double ends near e^709. In
  // the fourth case the runners at 700, 1500 and -5 fill the three places in spite of the -5,
  // because the others stand 895 lower still.
  const Case cases[] = {
      {{100, 0, 0, 0, 0, 0, 0, 0}, {1, q, q, q, q, q, q, q}},
      {{0, 0, 0, 800, 0, 0, 0, 0}, {q, q, q, 1, q, q, q, q}},
      {{800, 400, 0, 0, 0, 0, 0, 0}, {1, 1, r, r, r, r, r, r}},
      {{-5, -900, 700, -900, 1500, -900, -900}, {1, 0, 1, 0, 1, 0, 0}},  // e^-895: none
      {{-900, -900, 700, -900, 1500, -900}, {s, s, 1, s, 1, s}},  // one place for four
  };
  for (const Case& c : cases) {
    RaceFeatures f{};
    for (std::size_t i = 0; i < c.overall.size(); ++i) f[i][static_cast<std::size_t>(Feature::overall)] = c.overall[i];
    const int n = static_cast<int>(c.overall.size());
    const RaceChances chances = race_chances(on_overall(1.0), on_overall(1.0), f, n);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(std::isfinite(chances.top_three[i])) << "runner " << i + 1 << " of " << c.overall[0];
      EXPECT_NEAR(chances.top_three[i], c.top_three[static_cast<std::size_t>(i)], 1e-12) << "runner " << i + 1;
      EXPECT_TRUE(std::isfinite(chances.win[i]));
      sum += chances.top_three[i];
    }
    // The places must still add up to three when one runner's weight swamps the rest. Weight lost
    // to rounding would show here as a sum below 3.
    EXPECT_NEAR(sum, 3.0, 1e-12);
  }
}

// positions[i] is the place of runner i, with 0 for one that did not finish. places_known counts
// from first place until a place is not held by exactly one runner, and stops at three: in the
// first case fourth place is clear too, but the count is 3.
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
  // The leaders are runner indices from 0 in order of place: positions 3, 1, 2 mean that index 1
  // won, index 2 came second and index 0 third.
  FinishingOrder order = finishing_order({3, 1, 2, 4, 0}, 5);
  EXPECT_EQ(order.leaders, (std::array<int, 3>{1, 2, 0}));
}

// Checks the derivatives numerically: the gradient against differences of the likelihood, and the
// Hessian against differences of the gradient. A change to the likelihood that is not carried into
// both derivatives fails here.
TEST(PlackettLuce, GradientAndCurvatureAreThoseOfTheLikelihood) {
  RaceFeatures f{};
  std::mt19937 random(5);
  std::normal_distribution<double> normal;
  for (int i = 0; i < 7; ++i)
    for (double& x : f[i]) x = normal(random);
  const FinishingOrder order = finishing_order({4, 2, 7, 1, 3, 6, 5}, 7);
  Coefficients b = {0.3, -0.2, 0.5, 0.1, -0.4, 0.2};
  // Evaluates the likelihood at one point, starting every sum from zero so that nothing carries
  // over from the point before. Pass null for a derivative that is not wanted.
  auto value_at = [&](const Coefficients& at, Coefficients* g, Hessian* h) {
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
  // A central difference errs by about the square of the step, here 1e-10, while a much smaller
  // step would let rounding in the subtraction take over. Both errors stay well below the
  // tolerances used.
  const double step = 1e-5;
  for (std::size_t k = 0; k < kFeatureCount; ++k) {
    Coefficients up = b, down = b;
    up[k] += step;
    down[k] -= step;
    EXPECT_NEAR(gradient[k], (value_at(up, nullptr, nullptr) - value_at(down, nullptr, nullptr)) / (2 * step), 1e-7);
    // Moving coefficient k gives column k of the Hessian, and every row is compared, so both
    // triangles must be filled. The sign is tested as well: the matrix is the second derivative
    // itself, not its negative.
    Coefficients g_up, g_down;
    value_at(up, &g_up, nullptr);
    value_at(down, &g_down, nullptr);
    for (std::size_t l = 0; l < kFeatureCount; ++l)
      EXPECT_NEAR(hessian[l][k], (g_up[l] - g_down[l]) / (2 * step), 1e-6);
  }
}

// Races of `runners` runners with random features, finishing in an order drawn from the chances that
// coefficients `truth` give (every place drawn in turn from the runners left).
std::vector<RaceSample> drawn_races(const Coefficients& truth, int races, int runners, char digit, std::uint32_t seed) {
  // A fixed seed repeats the same races within one build. The standard fixes the engine's numbers
  // but not those of the distributions, so another standard library may draw other races; the
  // tests therefore compare within tolerances.
  std::mt19937 random(seed);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform;
  std::vector<RaceSample> samples;
  for (int r = 0; r < races; ++r) {
    RaceSample& s = samples.emplace_back();
    s.course_digit = digit;
    s.runner_count = runners;
    for (int i = 0; i < runners; ++i)
      for (double& x : s.features[i]) x = normal(random);
    std::vector<double> w(static_cast<std::size_t>(runners));
    // With all coefficients 0 every weight is 1, and the finishing order is pure chance.
    for (int i = 0; i < runners; ++i) w[i] = std::exp(utility(truth, s.features[i]));
    for (int place = 1; place <= runners; ++place) {
      double left = 0;
      // Position 0 marks a runner not yet placed. The sum is taken afresh for each place, so only
      // the runners still left share the draw.
      for (int i = 0; i < runners; ++i) left += s.positions[i] ? 0 : w[i];
      double pick = uniform(random) * left;
      int chosen = -1;
      // Walks along the weights until the pick falls inside one. With weights 2, 1, 1 and a pick
      // of 2.4, the first runner is passed, 0.4 remains, and the second is chosen.
      for (int i = 0; i < runners && chosen < 0; ++i) {
        if (s.positions[i]) continue;
        if (pick < w[i]) chosen = i;
        pick -= w[i];
      }
      // Rounding in the subtractions can leave the pick just past the last weight. The last
      // unplaced runner is then taken, since otherwise the index below would be -1.
      if (chosen < 0)
        for (int i = runners; i-- > 0 && chosen < 0;)
          if (!s.positions[i]) chosen = i;
      s.positions[chosen] = place;
    }
    // Equal rates for every runner, so that they tell nothing about the result. The surface keeps
    // its default, which the tests below find as turf.
    for (int i = 0; i < runners; ++i) s.win_rates[i] = s.top_three_rates[i] = 0.5f;
  }
  return samples;
}

// Recovers known coefficients from simulated races. The tolerance is tighter for the first three,
// as three places say more about the coefficients than the winner alone.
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
  // A factor of 1 on the log chance and 0 on its square leaves a chance as it was.
  EXPECT_NEAR(model.win_shape.log_chance_squared, 0.0, 0.1);
  // Lower is better for both scores. These are taken on the races the model was fitted on, so they
  // show that the fit worked, not how well it foretells new races.
  EXPECT_LT(model.in_sample_win.model.brier(), model.in_sample_win.chance.brier());
  EXPECT_LT(model.in_sample_top_three.model.log_loss(), model.in_sample_top_three.chance.log_loss());
}

// The races are drawn with all coefficients 0, so anything the fit finds is noise and must stay
// small.
TEST(ModelFit, FindsNothingWhereThereIsNothing) {
  ChanceModel model = fit_model(drawn_races({}, 2000, 12, '5', 12));
  for (std::size_t k = 0; k < kFeatureCount; ++k) EXPECT_LT(std::fabs(model.pooled.win[k]), 0.08) << feature_names()[k];
  // The features come from a race with another seed, not one of those fitted. The chances may
  // stray from 1/12, about 0.083, by no more than 0.03.
  RaceChances chances = model_chances(model, '5', Surface::turf, drawn_races({}, 1, 12, '5', 99)[0].features, 12);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(chances.win[i], 1.0 / 12, 0.03) << "runner " << i + 1;
  EXPECT_NEAR(model.in_sample_win.model.brier() / model.in_sample_win.chance.brier(), 1.0, 0.005);
}

// The two racecourses are given opposite effects, 2.0 and -1.0, so the pooled coefficient settles
// on a compromise. The group with 600 races must lie clearly above it, while the one with 100 gets
// no group.
TEST(ModelFit, GroupsWithEnoughRacesGetCoefficientsOfTheirOwn) {
  std::vector<RaceSample> races = drawn_races(on_overall(2.0), 600, 8, '5', 13);  // 東京
  std::vector<RaceSample> few = drawn_races(on_overall(-1.0), 100, 8, '8', 14);   // 京都: too few races
  races.insert(races.end(), few.begin(), few.end());
  ChanceModel model = fit_model(races);
  ASSERT_EQ(model.groups.size(), 1u);
  EXPECT_EQ(model.groups[0].course_digit, '5');
  EXPECT_EQ(model.groups[0].races, 600);
  EXPECT_GT(model.groups[0].win[0], model.pooled.win[0] + 0.2) << "東京's own races pull its coefficients their way";
  // Compares addresses, not values: the lookup must return the pooled coefficients themselves. It
  // falls back to them both for a course with too few races and, on the next line, for a surface
  // without a group.
  EXPECT_EQ(&coefficients_for(model, '8', Surface::turf), &model.pooled);
  EXPECT_EQ(&coefficients_for(model, '5', Surface::dirt), &model.pooled);
}

TEST(ModelFile, TheSameRacesGiveTheSameBytesAndTheFileReadsBackExactly) {
  ChanceModel model = fit_model(drawn_races({0.7, 0.1, 0.2, -0.1, -0.3, 0.05}, 700, 9, '5', 15));
  model.fitted_until = "1997-06-30";
  // A meeting code is the date as yymmdd followed by the course digit, so these are two meetings
  // on the same day.
  model.meeting_codes = {"9612155", "9612158"};
  const std::string json = model_json(model);
  ChanceModel again = fit_model(drawn_races({0.7, 0.1, 0.2, -0.1, -0.3, 0.05}, 700, 9, '5', 15));
  again.fitted_until = model.fitted_until;
  again.meeting_codes = model.meeting_codes;
  // The whole text is compared, so the fit must be repeatable to the last digit written, and the
  // writer must not add anything that changes from run to run.
  EXPECT_EQ(model_json(again), json);

  ChanceModel read = read_model_json(json);
  EXPECT_EQ(read.fitted_until, "1997-06-30");
  EXPECT_EQ(read.meeting_codes, model.meeting_codes);
  EXPECT_EQ(read.races, model.races);
  // Exact equality of doubles: the file has to carry enough digits for each number to read back as
  // the same value.
  EXPECT_EQ(read.pooled.win, model.pooled.win);
  EXPECT_EQ(read.pooled.top_three, model.pooled.top_three);
  ASSERT_EQ(read.groups.size(), 1u);
  EXPECT_EQ(read.groups[0].win, model.groups[0].win);
  EXPECT_EQ(read.groups[0].surface, Surface::turf);
  EXPECT_EQ(read.win_shape.log_chance, model.win_shape.log_chance);
  EXPECT_EQ(read.win_shape.log_chance_squared, model.win_shape.log_chance_squared);
  EXPECT_NE(json.find("\"course\": \"東京\""), std::string::npos);
}

// A model of one group (東京 turf) and two days, as a file.
std::string model_text() {
  // Fitted once, on the first call, and shared by the tests that need a file. Callers get a copy,
  // so they may alter it freely.
  static const std::string text = [] {
    ChanceModel model = fit_model(drawn_races({0.5, 0, 0, 0, 0, 0}, 320, 8, '5', 16));
    // The later of the two days, 29 June 1997, lies one day before this date. The refusal tests
    // move the date to 28 June to put that day outside the window.
    model.fitted_until = "1997-06-30";
    model.meeting_codes = {"9612155", "9706295"};
    return model_json(model);
  }();
  return text;
}

// The model text with its first `from` replaced by `to`.
std::string replaced(std::string_view from, std::string_view to) {
  std::string text = model_text();
  // Only the first match is changed, so the cases below depend on the order in which the file is
  // written. A text that is not found fails the test, as an unchanged model would otherwise be
  // read without complaint.
  const std::size_t at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "no " << from;
  else text.replace(at, from.size(), to);
  return text;
}

TEST(ModelFile, WhatIsNotAModelIsRefusedWithTheReason) {
  const std::string good = model_text();
  // Cuts out the one group from its opening brace to the next closing one, which works as long as
  // a group holds no object of its own. A later case repeats this text to make a duplicate group.
  const std::size_t group = good.find("{\"course\": "), group_end = good.find("}", group) + 1;
  ASSERT_NE(group, std::string::npos);
  const std::string group_text = good.substr(group, group_end - group);
  struct Case {
    std::string text;
    std::string_view reason;
  };
  // Many cases put a new value after a key and add "x": behind it. The old value then belongs to a
  // key the reader does not know, so the text stays well formed and only the new value is at
  // fault.
  const Case cases[] = {
      {"", "value expected"},
      {good + "x", "text after the end"},
      {good.substr(0, good.size() / 2), "not a model file"},  // cut short
      {"[1, 2]", "no JSON object"},
      {replaced("pavu-chance-model", "another"), "\"format\""},
      {replaced("\"version\": 2", "\"version\": 1"), "version 1"},
      {replaced("\"rest\"", "\"weight\""), "features"},
      {replaced("\"pooled\"", "\"pool\""), "\"pooled\" missing"},
      {replaced("\"win\": [", "\"win\": [1, "), "7 coefficients"},
      {replaced("\"log_chance\":", "\"chance\":"), "\"log_chance\" missing"},
      // Numbers JSON does not have, or that no double holds, or beyond what a model may hold.
      {replaced("\"log_chance\": ", "\"log_chance\": nan, \"x\": "), "value expected"},
      {replaced("\"log_chance\": ", "\"log_chance\": inf, \"x\": "), "value expected"},
      {replaced("\"log_chance\": ", "\"log_chance\": +1, \"x\": "), "value expected"},
      {replaced("\"log_chance\": ", "\"log_chance\": 1e999, \"x\": "), "beyond what a double holds"},
      {replaced("\"log_chance\": ", "\"log_chance\": 1e308, \"x\": "), "\"win_shape\" holds a number that is not within"},
      {replaced("\"pooled\": {\"races\": 320, \"win\": [", "\"pooled\": {\"races\": 320, \"win\": [-1e308, "),
       "holds 7"},
      {replaced("\"top_three\": [", "\"top_three\": [1e308, 0, 0, 0, 0, 0], \"x\": ["), "\"pooled\": \"top_three\""},
      {replaced("\"top_three_shape\": {\"log_chance\": ", "\"top_three_shape\": {\"log_chance\": 0, \"x\": "),
       "\"top_three_shape\" does not keep"},
      // A bend that makes an outsider's shaped chance rise above a favourite's.
      {replaced("\"log_chance_squared\": ", "\"log_chance_squared\": 0.5, \"x\": "), "\"win_shape\" does not keep"},
      {replaced("\"slope\": ", "\"slope\": 0, \"x\": "), "\"top_three_calibration\" holds"},
      {replaced("\"offset\": ", "\"offset\": -2000, \"x\": "), "\"top_three_calibration\" holds"},
      {replaced("\"top_three_calibration\"", "\"calibration\""), "\"top_three_calibration\" missing"},
      // Keys and groups twice.
      {replaced("\"races\": ", "\"races\": 1, \"races\": "), "the key \"races\" a second time"},
      {replaced(group_text, group_text + ", " + group_text), "the same racecourse and surface twice"},
      // Dates and days.
      {replaced("\"fitted_until\": \"1997-06-30\"", "\"fitted_until\": \"1997-06-28\""), "a day after \"fitted_until\""},
      {replaced("\"fitted_until\": \"1997-06-30\"", "\"fitted_until\": \"1997-02-31\""), "\"fitted_until\" is not a date"},
      {replaced("\"9706295\"", "\"9612155\""), "out of date order or twice"},
      {replaced("\"9706295\"", "\"9613015\""), "no meeting code"},
      {replaced("\"days\": 2", "\"days\": 3"), "\"days\" is not the number"},
      // Escapes JSON does not have, and surrogates without their other half.
      {replaced("\"turf\"", "\"t\\x75rf\""), "escape that JSON does not have"},
      {replaced("\"turf\"", "\"\\ud83d\""), "without a low one"},
      {replaced("\"turf\"", "\"\\udc0e\\ud83d\""), "without a high one"},
      {replaced("\"turf\"", "\"\\u00t5\""), "four hexadecimal digits"},
  };
  // Each text must be refused with a ModelFileError whose message contains the reason. Being
  // refused for some other fault does not pass, and neither does another type of exception.
  for (const Case& c : cases) {
    try {
      read_model_json(c.text);
      ADD_FAILURE() << "read: " << c.reason;
    } catch (const ModelFileError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

TEST(ModelFile, EveryJsonFormOfTheSameModelReadsAlike) {
  // As Python's json.dump writes it: every character outside ASCII escaped, here also within names
  // and values that are read, one of them a character outside the first plane (a surrogate pair).
  const ChanceModel plain = read_model_json(model_text());
  // Replaces the first match. If there is none, std::string::replace throws for a position past
  // the end, so a wrong pattern ends the test.
  auto with = [](std::string text, std::string_view from, std::string_view to) {
    return text.replace(text.find(from), from.size(), to);
  };
  // The escapes mix upper and lower case hexadecimal digits, both of which JSON allows. The key
  // "note" is unknown to the reader, which must still get through its surrogate pair and then
  // ignore it.
  const std::string escaped = with(replaced("\"course\": \"東京\"", "\"course\": \"\\u6771\\u4EAC\", \"note\": \"\\ud83d\\udc0e\""),
                                   "\"turf\"", "\"\\u0074urf\"");
  EXPECT_THROW(read_model_json(with(escaped, "\"pavu-chance-model\"", "\"pavu\\u002dchance\\/model\"")), ModelFileError)
      << "\\/ is a slash, which is not the format's name";
  const ChanceModel read = read_model_json(with(escaped, "\"pavu-chance-model\"", "\"pavu\\u002dchance\\u002Dmodel\""));
  // Writing both models out again compares everything the file holds at once. The added note must
  // be gone, since it is no part of the model.
  EXPECT_EQ(model_json(read), model_json(plain));
  EXPECT_EQ(read.groups.at(0).surface, Surface::turf);
}

TEST(ModelFile, DatesOfTheFittingWindow) {
  // The number is year · 10000 + month · 100 + day, so comparing numbers compares dates.
  EXPECT_EQ(date_number("1997-06-30"), 19970630);
  for (std::string_view good : {"1996-02-29", "2000-02-29", "1998-12-31"}) EXPECT_TRUE(date_number(good)) << good;
  // The first row breaks the form or the range of a month or day. The second has days its month
  // lacks: 1900 was no leap year, as a century year must be divisible by 400, while 2000 above is
  // one.
  for (std::string_view bad : {"1997-6-30", "19970630", "1997-13-01", "1997-00-10", "1997-06-32", "199a-06-30", "",
                               "1998-02-31", "1997-02-29", "1900-02-29", "1998-04-31", "0000-01-01"})
    EXPECT_FALSE(date_number(bad)) << bad;
}

}  // namespace
}  // namespace pavu::model
