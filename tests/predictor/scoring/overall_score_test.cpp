/*
 * Checks how a race becomes scores, ranks and printed marks, from single formulas up to whole
 * races. The formula tests fill a one-runner rating table by hand, while the race tests build a
 * loaded race, pass it through rate_runners and hand both race and ratings to score_runners.
 * Ranking is then tested on plain score lists, with the order of tied runners as part of the
 * expected result. Floats are mostly compared exactly, so the expected expressions must keep their
 * order of operations.
 */
#include "predictor/scoring/overall_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "common/sjis.h"
#include "predictor/scoring/ranking.h"
#include "scoring_fixture.h"

namespace pavu {
namespace {

using test::loaded_race;
using test::PastFields;
using test::RunnerFields;
using test::SummaryFields;

// A one-runner rating table with a distinct value for every rating.
struct Values {
  // Every default lies above 40, the limit at which a cut applies, so a test triggers a cut only
  // by lowering a rating itself.
  float ta = 61, tb = 57, da = 43, db = 71, sr = 52, p = 66, s = 47, r = 60;
};

RatingTable table_of(const Values& v) {
  RatingTable table;
  table.runner_count = 1;
  table[Rating::turf_average][0] = v.ta;
  table[Rating::turf_best][0] = v.tb;
  table[Rating::dirt_average][0] = v.da;
  table[Rating::dirt_best][0] = v.db;
  table[Rating::surface][0] = v.sr;
  table[Rating::popularity][0] = v.p;
  table[Rating::stability][0] = v.s;
  table[Rating::record][0] = v.r;
  return table;
}

TEST(CourseScoring, LowAveragesAndBestsCutTheScore) {
  const auto& table = course_scoring_table();
  const CourseScoring& nakayama = table[5];
  Values v;
  v.ta = 40;
  v.tb = 40;
  // The weights 1, 0.8 and 0.2 add up to the divisor 2: (40 + 48 + 13.2) / 2 = 50.6. The turf best
  // has no weight here and acts only through its cut, so raising it to 40.01 removes one factor of
  // 0.6.
  const float base = (v.ta + 0.8f * v.r + 0.2f * v.p) / 2;
  EXPECT_EQ(formula_score(nakayama.turf, table_of(v), 0), base * 0.6f * 0.6f);
  v.tb = 40.01f;
  EXPECT_EQ(formula_score(nakayama.turf, table_of(v), 0), base * 0.6f);
  // The tests read the dirt ratings in a dirt race, and only where the course lists them.
  v.da = 40;
  // (24 + 20.8 + 12) / 1.2 * 0.6 is about 28.4. The turf average is still 40 but causes no second
  // cut.
  EXPECT_EQ(formula_score(table[6].dirt, table_of(v), 0), (0.6f * v.da + 0.4f * v.sr + 0.2f * v.r) / 1.2f * 0.6f);
  // The same dirt average of 40 goes uncut here: 32 + 14.2 = 46.2.
  EXPECT_EQ(formula_score(table[4].dirt, table_of(v), 0), 0.8f * v.da + 0.2f * v.db);
}

TEST(RestMarks, MonthsSinceTheLastRace) {
  // A later year adds twelve months: 12 + 2 - 11 = 3.
  EXPECT_EQ(months_between(95, 11, 96, 2), 3.0f);
  EXPECT_EQ(months_between(96, 12, 96, 12), 0.0f);
  EXPECT_EQ(months_between(96, 3, 96, 12), 9.0f);
  // Year 00 after 99 is not a later year: only the months count.
  EXPECT_EQ(months_between(99, 10, 0, 2), -8.0f);

  struct Case {
    float months;
    const char* mark;
  };
  // Both ends of the middle bands are tried, 3 to 5 and 6 to 8; a negative count falls in the
  // lowest band.
  const Case cases[] = {{2, "‥"}, {3, "▽"}, {5, "▽"}, {6, "▼"}, {8, "▼"}, {9, "×"}, {40, "×"}, {-8, "‥"}};
  for (const Case& c : cases) EXPECT_EQ(rest_mark(c.months), sjis(c.mark)) << c.months;
}

// A race of four runners whose last races were 0, 3, 4 and 100 months before 96-12.
LoadedRace rested_race(const char* course, const char* track) {
  auto last = [](const char* year, const char* month_day) {
    PastFields fields;
    fields.year = year;
    fields.month_day = month_day;
    return RunnerFields{"H", {fields}};
  };
  SummaryFields summary;
  summary.course = course;
  summary.track = track;
  return loaded_race({last("96", "1201"), last("96", "0915"), last("96", "0801"), last("88", "0801")}, summary);
}

TEST(OverallScore, SapporoDirtIsTheDirtAverage) {
  LoadedRace race = loaded_race({{"A", {PastFields{1, 24}}}, {"B", {PastFields{2, 24}}}, {"C", {PastFields{-1, 24}}},
                                 {"D", {PastFields{0.5f, 10}}}},
                                SummaryFields{.course = "札幌", .track = "ダ左"});
  RatingTable ratings = rate_runners(race);
  std::optional<RunnerScores> scores = score_runners(race, ratings);
  ASSERT_TRUE(scores);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scores->overall[i], ratings[Rating::dirt_average][i]);
}

TEST(OverallScore, TrackNeitherTurfNorDirtSkipsTheRace) {
  for (const char* track : {"障害", "29  ", "    "}) {
    LoadedRace race = rested_race("東京", track);
    EXPECT_FALSE(score_runners(race, rate_runners(race))) << track;
  }
  // An unknown course on turf still yields a result, with every score 0, unlike the empty optional
  // above.
  LoadedRace unknown_course = rested_race("大井", "芝左");
  std::optional<RunnerScores> scores = score_runners(unknown_course, rate_runners(unknown_course));
  ASSERT_TRUE(scores);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scores->overall[i], 0.0f);
}

TEST(Ranking, ExchangeProcedureDecidesTies) {
  const std::vector<float> scores = {6, 7, 5, 7, 8};
  Ranking ranking = rank_runners(scores);
  // Runners 2 and 4 both have 7, yet 4 comes first; a stable sort would give 5, 2, 4, 1, 3 and
  // fail.
  EXPECT_EQ(std::vector<int>(ranking.order.begin(), ranking.order.begin() + 5), (std::vector<int>{5, 4, 2, 1, 3}));
  EXPECT_EQ(std::vector<float>(ranking.sorted.begin(), ranking.sorted.begin() + 5),
            (std::vector<float>{8, 7, 7, 6, 5}));
  // rank is the inverse of order: runner 1 stands fourth in order, so rank[0] is 4.
  EXPECT_EQ(std::vector<int>(ranking.rank.begin(), ranking.rank.begin() + 5), (std::vector<int>{4, 3, 5, 2, 1}));

  // Equal scores with nothing between them keep runner order.
  Ranking equal = rank_runners(std::vector<float>{50, 50, 50, 50});
  EXPECT_EQ(std::vector<int>(equal.order.begin(), equal.order.begin() + 4), (std::vector<int>{1, 2, 3, 4}));
}

TEST(Ranking, StoppedExchangeProcedureSettlesTheLeadingPlacesAsTheWholeOne) {
  // Scores drawn from a few values, so that ties are common and their order matters.
  std::mt19937 random(3);
  for (int round = 0; round < 2000; ++round) {
    // places runs from 0 to 6 and can exceed n, hence the min in the comparison below.
    const std::size_t n = 1 + random() % kMaxRunners, places = random() % 7;
    std::vector<float> whole_scores(n), leading_scores;
    std::vector<int> whole_runners(n), leading_runners;
    for (std::size_t i = 0; i < n; ++i) {
      whole_scores[i] = static_cast<float>(random() % 5);
      whole_runners[i] = static_cast<int>(i) + 1;
    }
    leading_scores = whole_scores;
    leading_runners = whole_runners;
    exchange_sort(whole_scores, whole_runners);
    exchange_sort_leading(leading_scores, leading_runners, places);
    for (std::size_t p = 0; p < std::min(n, places); ++p) {
      ASSERT_EQ(leading_runners[p], whole_runners[p]) << "round " << round << " place " << p;
      ASSERT_EQ(leading_scores[p], whole_scores[p]);
    }
  }
}

TEST(Ranking, MarksForTheTopSix) {
  const char* expected[] = {"◎", "○", "▲", "△", "△", "×", "‥", "‥"};
  // Ranks 4 and 5 share a mark, and rank 0 gets the one used beyond sixth place.
  for (int rank = 1; rank <= 8; ++rank) EXPECT_EQ(prediction_mark(rank), sjis(expected[rank - 1])) << rank;
  EXPECT_EQ(prediction_mark(0), sjis("‥"));
}

}  // namespace
}  // namespace pavu
