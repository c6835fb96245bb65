#include "predictor/scoring/ratings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scoring_fixture.h"

namespace pavu {
namespace {

using test::loaded_race;
using test::PastFields;
using test::RunnerFields;

constexpr float kDirt = 24.0f;

PastFields turf(float score) { return PastFields{score, 10.0f}; }
PastFields dirt(float score) { return PastFields{score, kDirt}; }

float rating(const RatingTable& table, Rating kind, int runner) { return table[kind][runner - 1]; }

TEST(Standardise, PopulationSpreadAroundFifty) {
  std::vector<float> values = {1, 2, 3, 4, 5};
  standardise(values);
  // Spread √2 with divisor n; n − 1 would give 62.65 for the top value.
  EXPECT_NEAR(values[4], 50.0f + 20.0f / std::sqrt(2.0f), 1e-4f);
  EXPECT_FLOAT_EQ(values[2], 50.0f);
  EXPECT_NEAR(values[0], 50.0f - 20.0f / std::sqrt(2.0f), 1e-4f);
}

TEST(Standardise, TwoPairsComeOutAtFortyAndSixty) {
  const float pairs[][2] = {{1.0f, 2.0f}, {-0.37f, 4.81f}, {63.0f, 71.3f}, {-12.5f, -0.013f}, {44.5f, 80.25f}};
  for (const auto& pair : pairs) {
    std::vector<float> values = {pair[0], pair[1], pair[0], pair[1]};
    standardise(values);
    EXPECT_EQ(values, (std::vector<float>{40, 60, 40, 60})) << pair[0] << " " << pair[1];
  }
  // Close values: the single-precision mean is not exactly midway, which leaves a trace in the fourth
  // decimal and nothing in the printed tenth.
  std::vector<float> close = {50.1f, 50.7f, 50.1f, 50.7f};
  standardise(close);
  for (std::size_t k = 0; k < close.size(); ++k) EXPECT_NEAR(close[k], k % 2 == 0 ? 40.0f : 60.0f, 1e-3f);
}

TEST(Standardise, EqualValuesGiveExactlyFifty) {
  // 0.1 summed eighteen times in single precision leaves a mean that is not 0.1, hence a tiny spread.
  std::vector<float> values(18, 0.1f);
  float sum = 0;
  for (float v : values) sum += v;
  ASSERT_NE(sum / 18.0f, 0.1f);
  standardise(values);
  EXPECT_EQ(values, std::vector<float>(18, 50.0f));

  // Differences too small to square leave a spread of 0, taken as 10: everything stays at 50.
  std::vector<float> tiny = {1e-30f, 2e-30f, 1e-30f, 2e-30f};
  standardise(tiny);
  for (float v : tiny) EXPECT_FLOAT_EQ(v, 50.0f);
}

TEST(Standardise, HugeValuesStayFinite) {
  std::vector<float> values = {1e30f, -1e30f, 0.0f, 0.0f};
  standardise(values);
  EXPECT_NEAR(values[0], 50.0f + 10.0f * std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(values[1], 50.0f - 10.0f * std::sqrt(2.0f), 1e-3f);
  EXPECT_FLOAT_EQ(values[2], 50.0f);
}

TEST(RawRatings, RecencyWeightsAndOwnBest) {
  // Runner 1: five turf races of score 1 weigh 1.3, 1.25, 1.2, 1.15 and 1.
  // Runner 2: only negative turf scores; its best is its own largest, not an empty slot's 0.
  LoadedRace race = loaded_race({{"A", {turf(1), turf(1), turf(1), turf(1), turf(1)}},
                                 {"B", {turf(-1), turf(-2)}},
                                 {"C", {turf(2)}},
                                 {"D", {turf(0.5f)}}});
  RatingTable raw = raw_ratings(race);
  EXPECT_FLOAT_EQ(rating(raw, Rating::turf_best, 1), 1.3f * 10 + 50);
  EXPECT_FLOAT_EQ(rating(raw, Rating::turf_average, 1), (1.3f + 1.25f + 1.2f + 1.15f + 1.0f) / 5 * 10 + 50);
  EXPECT_FLOAT_EQ(rating(raw, Rating::turf_best, 2), -1.3f * 10 + 50);
  EXPECT_FLOAT_EQ(rating(raw, Rating::turf_average, 2), (-1.3f - 2.5f) / 2 * 10 + 50);
  EXPECT_FLOAT_EQ(rating(raw, Rating::turf_best, 3), 2.6f * 10 + 50);
}

TEST(RawRatings, RunnersWithoutRacesOnASurfaceTakeTheFieldMeans) {
  // Runner 3 ran only on dirt; runner 4's turf scores add up to exactly 0.
  LoadedRace race = loaded_race({{"A", {turf(1), turf(2)}},
                                 {"B", {turf(-1), dirt(1)}},
                                 {"C", {dirt(2), dirt(1)}},
                                 {"D", {turf(0), turf(0)}}});
  RatingTable raw = raw_ratings(race);
  // Bests 1.3, 2.5; -1.3; -; 0 over the three runners with turf races.
  const float mean_best = (2.5f + -1.3f + 0.0f) / 3;
  // Every turf race: 1.3 + 2.5, -1.3, 0 + 0 over five races.
  const float mean_run = (1.3f + 2.5f + -1.3f + 0.0f) / 5;
  EXPECT_FLOAT_EQ(rating(raw, Rating::turf_best, 3), mean_best * 10 + 50);
  EXPECT_FLOAT_EQ(rating(raw, Rating::turf_average, 3), mean_run * 10 + 50);
  EXPECT_FLOAT_EQ(rating(raw, Rating::turf_best, 4), 50.0f);
  EXPECT_FLOAT_EQ(rating(raw, Rating::turf_average, 4), mean_run * 10 + 50);
  // Dirt: runner 2's single race came second (weight 1.25).
  EXPECT_FLOAT_EQ(rating(raw, Rating::dirt_best, 2), 1.25f * 10 + 50);
  EXPECT_FLOAT_EQ(rating(raw, Rating::dirt_best, 1), (1.25f + 2.6f) / 2 * 10 + 50);
}

TEST(RawRatings, TrackCodesSplitTurfFromDirt) {
  LoadedRace race = loaded_race({{"A", {PastFields{1, 22}}}, {"B", {PastFields{1, 23}}}, {"C", {PastFields{1, 0}}},
                                 {"D", {PastFields{1, 51}}}});
  RatingTable raw = raw_ratings(race);
  EXPECT_FLOAT_EQ(rating(raw, Rating::turf_best, 1), 63.0f);  // 22: turf
  EXPECT_FLOAT_EQ(rating(raw, Rating::dirt_best, 2), 63.0f);  // 23: dirt
  EXPECT_FLOAT_EQ(rating(raw, Rating::turf_best, 3), 63.0f);  // blank: turf
  EXPECT_FLOAT_EQ(rating(raw, Rating::dirt_best, 4), 63.0f);  // 51: not turf
}

TEST(RawRatings, SurfaceBlendLeansToTodaysSurface) {
  std::vector<RunnerFields> runners = {{"A", {turf(1), dirt(2)}}, {"B", {turf(2)}}, {"C", {dirt(1)}}, {"D", {turf(0.5f)}}};
  // Runner A: turf average 1.3 × 1 × 10 + 50 = 63, dirt average 1.25 × 2 × 10 + 50 = 75. On turf today
  // 0.7 × 63 + 0.3 × 75 = 66.6; on dirt (or any other track) 0.3 × 63 + 0.7 × 75 = 71.4.
  struct Case { const char* track; float blend; };
  for (const Case& c : {Case{"芝左", 66.6f}, Case{"芝右", 66.6f}, Case{"ダ右", 71.4f}, Case{"29  ", 71.4f}}) {
    test::SummaryFields summary;
    summary.track = c.track;
    RatingTable raw = raw_ratings(loaded_race(runners, summary));
    ASSERT_FLOAT_EQ(rating(raw, Rating::turf_average, 1), 63.0f);
    ASSERT_FLOAT_EQ(rating(raw, Rating::dirt_average, 1), 75.0f);
    EXPECT_FLOAT_EQ(rating(raw, Rating::surface, 1), c.blend) << c.track;
  }
}

TEST(RawRatings, PopularityAndStability) {
  PastFields placed{0, 10, 10, 3, 2};        // popularity 10 / 2, stability 100 / (3 + 2)
  PastFields unplaced{0, 10, 10, 0, 5};      // finishing position 0 counts as 10 / 2
  PastFields no_popularity{0, 10, 10, 1, 0}; // would divide by zero: left out
  LoadedRace race = loaded_race({{"A", {placed, unplaced}},
                                 {"B", {no_popularity, placed}},
                                 {"C", {no_popularity}},
                                 {"D", {PastFields{0, 10, 0, 0, 0}}}});
  RatingTable raw = raw_ratings(race);
  EXPECT_FLOAT_EQ(rating(raw, Rating::popularity, 1), (5.0f + 2.0f) / 2);
  EXPECT_FLOAT_EQ(rating(raw, Rating::stability, 1), (20.0f + 100.0f / 10.0f) / 2);
  EXPECT_FLOAT_EQ(rating(raw, Rating::popularity, 2), 5.0f);
  EXPECT_FLOAT_EQ(rating(raw, Rating::stability, 2), 20.0f);
  // With no race that has a popularity order, the runner sits at the mean of the others.
  EXPECT_FLOAT_EQ(rating(raw, Rating::popularity, 3), (3.5f + 5.0f) / 2);
  EXPECT_FLOAT_EQ(rating(raw, Rating::stability, 3), (15.0f + 20.0f) / 2);
  EXPECT_FLOAT_EQ(rating(raw, Rating::popularity, 4), (3.5f + 5.0f) / 2);
}

TEST(RawRatings, PopularityAndStabilityOfOnePastRace) {
  // popularity = runners / popularity order; stability = 100 / (finishing position + popularity order),
  // a race without a finishing position counting as runners / 2.
  struct Case { float runners, position, popularity_order; float popularity, stability; };
  const Case cases[] = {
      {12, 1, 1, 12.0f, 50.0f},         // a win as favourite
      {16, 1, 4, 4.0f, 20.0f},          // a win from fourth in the betting
      {16, 0, 4, 4.0f, 100.0f / 12},    // no position: 8th of 16
      {10, 2, 3, 10.0f / 3, 20.0f},
      {18, 18, 18, 1.0f, 100.0f / 36},
  };
  for (const Case& c : cases) {
    LoadedRace race = loaded_race({{"A", {PastFields{0, 10, c.runners, c.position, c.popularity_order}}}});
    RatingTable raw = raw_ratings(race);
    EXPECT_FLOAT_EQ(rating(raw, Rating::popularity, 1), c.popularity) << c.runners << " " << c.position;
    EXPECT_FLOAT_EQ(rating(raw, Rating::stability, 1), c.stability) << c.runners << " " << c.position;
  }
}

TEST(Ratings, StandardisedWithinTheRace) {
  LoadedRace race = loaded_race({{"A", {dirt(1)}}, {"B", {dirt(3)}}, {"C", {dirt(1)}}, {"D", {dirt(3)}}});
  RatingTable table = rate_runners(race);
  for (int runner = 1; runner <= 4; ++runner) {
    // No runner has a turf race: turf values are all 50; the record rating is the constant 60.
    EXPECT_EQ(rating(table, Rating::turf_best, runner), 50.0f);
    EXPECT_EQ(rating(table, Rating::turf_average, runner), 50.0f);
    EXPECT_EQ(rating(table, Rating::record, runner), 60.0f);
    EXPECT_EQ(rating(table, Rating::popularity, runner), 50.0f);
    float expected = runner % 2 == 1 ? 40.0f : 60.0f;
    EXPECT_EQ(rating(table, Rating::dirt_best, runner), expected);
    EXPECT_EQ(rating(table, Rating::dirt_average, runner), expected);
    EXPECT_NEAR(rating(table, Rating::surface, runner), expected, 1e-3f);
  }
}

TEST(Ratings, EmptyFieldsGiveNoNanOrInf) {
  PastFields empty{0, 0, 0, 0, 0, "", ""};
  LoadedRace race = loaded_race({{"A", {empty}}, {"B", {empty, empty}}, {"C", {empty}}, {"D", {empty}}});
  RatingTable table = rate_runners(race);
  for (std::size_t kind = 0; kind < kRatingKinds; ++kind)
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(table.columns[kind][i])) << kind << " " << i;
  EXPECT_EQ(rating(table, Rating::stability, 2), 50.0f);
}

}  // namespace
}  // namespace pavu
