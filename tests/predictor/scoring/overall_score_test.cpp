/*
 * Checks the path from ratings to a ranked field. Each course has a turf and a dirt formula that
 * weighs a runner's ratings into one score; low averages or bests and a long rest then cut it, and
 * the ranking orders the scores and hands out marks. The formula tests fill a rating table by
 * hand, while the score tests build a whole race and must call rate_runners before score_runners.
 * Scores are compared exactly, so the order of the float operations is part of what is tested.
 */
#include "predictor/scoring/overall_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "common/racecourse.h"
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
  // All of these lie above 40, the level at which low averages and bests start to cut a score, so
  // the plain formulas can be tested without any cut. A new value should stay above it too.
  float ta = 61, tb = 57, da = 43, db = 71, sr = 52, p = 66, s = 47, r = 60;
};

// Fills only column 0, the single runner, which is why the formula tests pass runner index 0.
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

// The other tests find a course's formulas at course_number - 1, which works only while both
// tables share one order.
TEST(CourseScoring, TablesFollowTheRacecourseOrder) {
  for (std::size_t k = 0; k < racecourses().size(); ++k)
    EXPECT_EQ(sjis(course_scoring_table()[k].name), racecourses()[k].name) << k;
}

TEST(CourseScoring, FormulaOfEveryCourseAndSurface) {
  const Values v;
  const RatingTable table = table_of(v);
  // The course formulas, written out as the weights are published, evaluated left to right.
  struct Case {
    const char* course;
    float turf, dirt;
  };
  // Where there is a divisor it is the sum of the weights, so every score stays on the scale of
  // the ratings. 中山 on turf gives (61 + 0.8 * 60 + 0.2 * 66) / 2 = 122.2 / 2 = 61.1. Regrouping a
  // sum here can change its last bit and fail the exact comparison.
  const Case cases[] = {
      {"東京", 0.3f * v.ta + 0.7f * v.p, 0.8f * v.da + 0.2f * v.db},
      {"新潟", 0.9f * v.tb + 0.1f * v.s, (v.r + 0.8f * v.da + 0.2f * v.s) / 2},
      {"中山", (v.ta + 0.8f * v.r + 0.2f * v.p) / 2, (v.da + 0.8f * v.r + 0.2f * v.p) / 2},
      {"中京", 0.8f * v.tb + 0.2f * v.s, (0.6f * v.da + 0.4f * v.sr + 0.2f * v.r) / 1.2f},
      {"福島", 0.8f * v.sr + 0.2f * v.tb, (0.4f * v.da + 0.8f * v.sr + 0.2f * v.p + 0.2f * v.r) / 1.6f},
      {"函館", 0.8f * v.ta + 0.2f * v.tb, 0.6f * v.da + 0.3f * v.s + 0.1f * v.db},
      {"札幌", 0.8f * v.ta + 0.2f * v.tb, v.da},
      {"阪神", (0.6f * v.ta + 0.4f * v.sr + 0.5f * v.p) / 1.5f, (0.6f * v.da + 0.4f * v.sr + 0.5f * v.p) / 1.5f},
      {"小倉", v.tb, (v.sr + 1.5f * v.da + 1.2f * v.db) / 3.7f},
      {"京都", 0.3f * v.ta + 0.3f * v.tb + 0.3f * v.sr + 0.1f * v.r, 0.3f * v.da + 0.2f * v.db + 0.3f * v.s + 0.2f * v.sr},
  };
  for (const Case& c : cases) {
    const CourseScoring& course = course_scoring_table()[racecourse_by_name(sjis(c.course))->course_number - 1];
    EXPECT_EQ(formula_score(course.turf, table, 0), c.turf) << c.course;
    EXPECT_EQ(formula_score(course.dirt, table, 0), c.dirt) << c.course;
  }
}

TEST(CourseScoring, LowAveragesAndBestsCutTheScore) {
  const auto& table = course_scoring_table();
  const CourseScoring& nakayama = table[5];
  Values v;
  v.ta = 40;
  v.tb = 40;
  const float base = (v.ta + 0.8f * v.r + 0.2f * v.p) / 2;
  // Each low rating costs its own factor of 0.6, and 40 itself counts as low: (40 + 48 + 13.2) / 2
  // = 50.6 becomes 18.216. The turf best cuts the score although this formula gives it no weight,
  // so the low tests are listed apart from the weights.
  EXPECT_EQ(formula_score(nakayama.turf, table_of(v), 0), base * 0.6f * 0.6f);
  // Just above the limit, so only the turf average still cuts: 50.6 * 0.6 = 30.36.
  v.tb = 40.01f;
  EXPECT_EQ(formula_score(nakayama.turf, table_of(v), 0), base * 0.6f);
  // The tests read the dirt ratings in a dirt race, and only where the course lists them.
  v.da = 40;
  // ta is still 40 here, yet there is a single factor of 0.6, because a dirt formula ignores the
  // turf ratings.
  EXPECT_EQ(formula_score(table[6].dirt, table_of(v), 0), (0.6f * v.da + 0.4f * v.sr + 0.2f * v.r) / 1.2f * 0.6f);
  EXPECT_EQ(formula_score(table[4].dirt, table_of(v), 0), 0.8f * v.da + 0.2f * v.db);
}

TEST(RestMarks, MonthsSinceTheLastRace) {
  // Arguments are the earlier year and month, then the later ones. Crossing a year adds twelve: 12
  // + 2 - 11 = 3.
  EXPECT_EQ(months_between(95, 11, 96, 2), 3.0f);
  EXPECT_EQ(months_between(96, 12, 96, 12), 0.0f);
  EXPECT_EQ(months_between(96, 3, 96, 12), 9.0f);
  // Year 00 after 99 is not a later year: only the months count.
  EXPECT_EQ(months_between(99, 10, 0, 2), -8.0f);

  struct Case {
    float months;
    const char* mark;
  };
  // The values sit on both sides of each step: ▽ starts at 3 months, ▼ at 6 and × at 9. A negative
  // count, as from the turn of the century, is marked like a short rest.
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
  // Measured against December 96: September is 3 months back, August 4, and August 88 is 8 * 12 +
  // 4 = 100.
  return loaded_race({last("96", "1201"), last("96", "0915"), last("96", "0801"), last("88", "0801")}, summary);
}

TEST(OverallScore, LongRestLowersTheScoreFromTheCoursesLimit) {
  for (const char* course : {"東京", "中山", "札幌"}) {
    LoadedRace race = rested_race(course, "ダ右");
    RatingTable ratings = rate_runners(race);
    std::optional<RunnerScores> scores = score_runners(race, ratings);
    ASSERT_TRUE(scores);
    const CourseScoring& c = course_scoring_table()[racecourse_by_name(sjis(course))->course_number - 1];
    const float months[] = {0, 3, 4, 100};
    const char* marks[] = {"‥", "▽", "▽", "×"};
    for (int i = 0; i < 4; ++i) {
      float plain = formula_score(c.dirt, ratings, i);
      // A rest equal to the limit already costs the fifth. At 東京, with a limit of 4, the third and
      // fourth runners lose it; at 中山, with 100, only the fourth does. The rest marks do not
      // depend on the course.
      float expected = months[i] >= c.long_rest_limit ? plain * 0.8f : plain;
      EXPECT_EQ(scores->overall[i], expected) << course << " runner " << i + 1;
      EXPECT_EQ(scores->months_since_last_race[i], months[i]);
      EXPECT_EQ(scores->rest_marks[i], sjis(marks[i]));
    }
  }
  EXPECT_EQ(course_scoring_table()[4].long_rest_limit, 4.0f);   // 東京: a rest of 4 months costs a fifth
  EXPECT_EQ(course_scoring_table()[5].long_rest_limit, 100.0f); // 中山: only 100 months or more
}

TEST(OverallScore, SapporoDirtIsTheDirtAverage) {
  LoadedRace race = loaded_race({{"A", {PastFields{1, 24}}}, {"B", {PastFields{2, 24}}}, {"C", {PastFields{-1, 24}}},
                                 {"D", {PastFields{0.5f, 10}}}},
                                SummaryFields{.course = "札幌", .track = "ダ左"});
  RatingTable ratings = rate_runners(race);
  std::optional<RunnerScores> scores = score_runners(race, ratings);
  ASSERT_TRUE(scores);
  // This formula is the dirt average alone, so any cut applied on top of it would also break the
  // equality.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scores->overall[i], ratings[Rating::dirt_average][i]);
}

TEST(OverallScore, TrackNeitherTurfNorDirtSkipsTheRace) {
  for (const char* track : {"障害", "29  ", "    "}) {
    LoadedRace race = rested_race("東京", track);
    EXPECT_FALSE(score_runners(race, rate_runners(race))) << track;
  }
  // An unknown course is treated differently from an unusable track: the result is present, but
  // every score is 0.
  LoadedRace unknown_course = rested_race("大井", "芝左");
  std::optional<RunnerScores> scores = score_runners(unknown_course, rate_runners(unknown_course));
  ASSERT_TRUE(scores);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scores->overall[i], 0.0f);
}

TEST(Ranking, ExchangeProcedureDecidesTies) {
  // Runners 2 and 4 tie on 7, and 4 comes out ahead because the exchanges move runners past each
  // other. A stable sort would put 2 first, so swapping in a library sort would change the
  // predictions.
  const std::vector<float> scores = {6, 7, 5, 7, 8};
  Ranking ranking = rank_runners(scores);
  EXPECT_EQ(std::vector<int>(ranking.order.begin(), ranking.order.begin() + 5), (std::vector<int>{5, 4, 2, 1, 3}));
  EXPECT_EQ(std::vector<float>(ranking.sorted.begin(), ranking.sorted.begin() + 5),
            (std::vector<float>{8, 7, 7, 6, 5}));
  // Indexed by runner, not by place: runner 1 is fourth and runner 5 first.
  EXPECT_EQ(std::vector<int>(ranking.rank.begin(), ranking.rank.begin() + 5), (std::vector<int>{4, 3, 5, 2, 1}));

  // Equal scores with nothing between them keep runner order.
  Ranking equal = rank_runners(std::vector<float>{50, 50, 50, 50});
  EXPECT_EQ(std::vector<int>(equal.order.begin(), equal.order.begin() + 4), (std::vector<int>{1, 2, 3, 4}));
}

TEST(Ranking, StoppedExchangeProcedureSettlesTheLeadingPlacesAsTheWholeOne) {
  // Scores drawn from a few values, so that ties are common and their order matters.
  std::mt19937 random(3);
  for (int round = 0; round < 2000; ++round) {
    // places runs from 0 to 6 and may exceed the number of runners, which is why the comparison
    // below stops at the smaller of the two.
    const std::size_t n = 1 + random() % kMaxRunners, places = random() % 7;
    std::vector<float> whole_scores(n), leading_scores;
    std::vector<int> whole_runners(n), leading_runners;
    for (std::size_t i = 0; i < n; ++i) {
      whole_scores[i] = static_cast<float>(random() % 5);
      whole_runners[i] = static_cast<int>(i) + 1;
    }
    leading_scores = whole_scores;
    leading_runners = whole_runners;
    // Both sorts work in place and move the runner numbers along with the scores, so each needs
    // its own copy of the same start. Only the leading places are compared, as the stopped sort
    // promises nothing about the rest.
    exchange_sort(whole_scores, whole_runners);
    exchange_sort_leading(leading_scores, leading_runners, places);
    for (std::size_t p = 0; p < std::min(n, places); ++p) {
      ASSERT_EQ(leading_runners[p], whole_runners[p]) << "round " << round << " place " << p;
      ASSERT_EQ(leading_scores[p], whole_scores[p]);
    }
  }
}

TEST(Ranking, MarksForTheTopSix) {
  // Ranks 4 and 5 share a mark, and from 7 on, as for rank 0, the neutral ‥ is given.
  const char* expected[] = {"◎", "○", "▲", "△", "△", "×", "‥", "‥"};
  for (int rank = 1; rank <= 8; ++rank) EXPECT_EQ(prediction_mark(rank), sjis(expected[rank - 1])) << rank;
  EXPECT_EQ(prediction_mark(0), sjis("‥"));
}

}  // namespace
}  // namespace pavu
