// The rules that differ from racecourse to racecourse, all ten courses in one table typed from the
// betting and scoring rules as published (never read back from the program's own tables): the turf and
// dirt formulas with their tests for weak ratings, the long-rest limit, and the dominance margin with
// the combinations of a close race. Each rule is checked through what the program does with it.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/racecourse.h"
#include "common/sjis.h"
#include "predictor/scoring/betting.h"
#include "predictor/scoring/overall_score.h"
#include "predictor/scoring/ranking.h"
#include "scoring_fixture.h"

namespace pavu {
namespace {

// The standardised ratings of one runner: turf average and best, dirt average and best, surface,
// popularity, stability and the record rating.
struct Values {
  float ta, tb, da, db, sr, p, s, r;
};

// "× 0.6 when the rating is 40 or less".
float low(float score, float rating) { return rating <= 40.0f ? score * 0.6f : score; }

using Formula = std::function<float(const Values&)>;

struct CourseRules {
  const char* name;
  Formula turf, dirt;
  int long_rest_limit;   // months of rest from which the score loses a fifth
  float margin;          // the top score must lead the second by more than this
  std::array<PlacePair, 4> close;  // the combinations when it does not; places 1..5 are a..e
};

constexpr std::array<PlacePair, 4> kTopWithEach = {{{1, 2}, {1, 3}, {1, 4}, {1, 5}}};

// In racecourse order.
const CourseRules kCourses[] = {
    {"札幌", [](const Values& v) { return 0.8f * v.ta + 0.2f * v.tb; }, [](const Values& v) { return v.da; }, 3, 8,
     kTopWithEach},
    {"函館", [](const Values& v) { return 0.8f * v.ta + 0.2f * v.tb; },
     [](const Values& v) { return 0.6f * v.da + 0.3f * v.s + 0.1f * v.db; }, 6, 4, kTopWithEach},
    {"福島", [](const Values& v) { return 0.8f * v.sr + 0.2f * v.tb; },
     [](const Values& v) { return (0.4f * v.da + 0.8f * v.sr + 0.2f * v.p + 0.2f * v.r) / 1.6f; }, 3, 10,
     kTopWithEach},
    {"新潟", [](const Values& v) { return 0.9f * v.tb + 0.1f * v.s; },
     [](const Values& v) { return (v.r + 0.8f * v.da + 0.2f * v.s) / 2; }, 100, 100, kTopWithEach},
    {"東京", [](const Values& v) { return 0.3f * v.ta + 0.7f * v.p; },
     [](const Values& v) { return 0.8f * v.da + 0.2f * v.db; }, 4, 6, {{{1, 2}, {1, 4}, {2, 3}, {2, 4}}}},
    {"中山", [](const Values& v) { return low(low((v.ta + 0.8f * v.r + 0.2f * v.p) / 2, v.ta), v.tb); },
     [](const Values& v) { return low(low((v.da + 0.8f * v.r + 0.2f * v.p) / 2, v.da), v.db); }, 100, 8,
     kTopWithEach},
    {"中京", [](const Values& v) { return 0.8f * v.tb + 0.2f * v.s; },
     [](const Values& v) { return low((0.6f * v.da + 0.4f * v.sr + 0.2f * v.r) / 1.2f, v.da); }, 100, 10,
     kTopWithEach},
    {"京都", [](const Values& v) { return 0.3f * v.ta + 0.3f * v.tb + 0.3f * v.sr + 0.1f * v.r; },
     [](const Values& v) { return 0.3f * v.da + 0.2f * v.db + 0.3f * v.s + 0.2f * v.sr; }, 6, 10,
     {{{1, 2}, {2, 3}, {1, 5}, {2, 5}}}},
    {"阪神", [](const Values& v) { return low((0.6f * v.ta + 0.4f * v.sr + 0.5f * v.p) / 1.5f, v.ta); },
     [](const Values& v) { return low((0.6f * v.da + 0.4f * v.sr + 0.5f * v.p) / 1.5f, v.da); }, 3, 100,
     kTopWithEach},
    {"小倉", [](const Values& v) { return v.tb; },
     [](const Values& v) { return (v.sr + 1.5f * v.da + 1.2f * v.db) / 3.7f; }, 100, 10, kTopWithEach},
};

TEST(CourseRules, ProgramTablesFollowTheRacecourseOrder) {
  ASSERT_EQ(std::size(kCourses), racecourses().size());
  for (std::size_t k = 0; k < racecourses().size(); ++k) {
    EXPECT_EQ(sjis(kCourses[k].name), racecourses()[k].name) << k;
    EXPECT_EQ(sjis(course_scoring_table()[k].name), racecourses()[k].name) << k;
    EXPECT_EQ(sjis(course_betting_table()[k].name), racecourses()[k].name) << k;
  }
}

// Four runners whose ratings differ, one of them with every rating exactly at the weak-rating line.
const Values kRunners[] = {
    {61, 57, 43, 71, 52, 66, 47, 60},
    {40, 40, 40, 40, 55, 45, 38, 60},
    {39.5f, 62, 44, 36, 48, 70, 58, 60},
    {55, 33, 31, 52, 62, 41, 50, 60},
};

RatingTable table_of(const Values (&runners)[4]) {
  RatingTable table;
  table.runner_count = 4;
  for (int i = 0; i < 4; ++i) {
    const Values& v = runners[i];
    table[Rating::turf_average][i] = v.ta;
    table[Rating::turf_best][i] = v.tb;
    table[Rating::dirt_average][i] = v.da;
    table[Rating::dirt_best][i] = v.db;
    table[Rating::surface][i] = v.sr;
    table[Rating::popularity][i] = v.p;
    table[Rating::stability][i] = v.s;
    table[Rating::record][i] = v.r;
  }
  return table;
}

// A race on 96-12 of four runners whose last races were the given whole months before it.
LoadedRace race_at(const char* course, const char* track, const std::array<int, 4>& months_away) {
  std::vector<test::RunnerFields> runners;
  for (int months : months_away) {
    const int month_number = 96 * 12 + 12 - months;  // counted from month 1 of year 00
    const int year = (month_number - 1) / 12, month = month_number - year * 12;
    test::PastFields past;
    past.year = (year < 10 ? "0" : "") + std::to_string(year);
    past.month_day = (month < 10 ? "0" : "") + std::to_string(month) + "01";
    runners.push_back({"HORSE", {past}});
  }
  test::SummaryFields summary;
  summary.course = course;
  summary.track = track;
  summary.year = "96";
  summary.month_day = "1220";
  return test::loaded_race(runners, summary);
}

TEST(CourseRules, OverallScoreOfEveryCourseSurfaceAndRest) {
  const RatingTable ratings = table_of(kRunners);
  for (const CourseRules& course : kCourses) {
    // Just short of the limit, at it and past it; 0 months always keeps the whole score.
    const int limit = course.long_rest_limit;
    const std::array<int, 4> months = {0, limit - 1, limit, limit + 5};
    for (const char* track : {"芝左", "芝右", "ダ左", "ダ右"}) {
      const bool turf = std::string(track).starts_with("芝");
      const std::optional<RunnerScores> scores = score_runners(race_at(course.name, track, months), ratings);
      ASSERT_TRUE(scores) << course.name << " " << track;
      for (int i = 0; i < 4; ++i) {
        float expected = turf ? course.turf(kRunners[i]) : course.dirt(kRunners[i]);
        if (months[i] >= limit) expected = expected * 0.8f;
        EXPECT_EQ(scores->months_since_last_race[i], static_cast<float>(months[i])) << course.name;
        EXPECT_EQ(scores->overall[i], expected)
            << course.name << " " << track << " runner " << i + 1 << ", " << months[i] << " months away";
      }
    }
  }
}

// A ranking of runners 1..6 in that order whose top score leads the second by `lead`.
Ranking ranking_with_lead(float lead) {
  Ranking ranking;
  ranking.runner_count = 6;
  const float sorted[] = {150.0f + lead, 150, 40, 39, 38, 37};
  for (int p = 0; p < 6; ++p) {
    ranking.order[p] = p + 1;
    ranking.sorted[p] = sorted[p];
    ranking.rank[p] = p + 1;
  }
  return ranking;
}

Combinations combinations_of(const std::array<PlacePair, 4>& pairs) {
  Combinations combinations{};
  for (std::size_t k = 0; k < 4; ++k) combinations[k] = {pairs[k].first, pairs[k].second};
  return combinations;
}

TEST(CourseRules, DominanceMarginAndTheCombinationsOfACloseRace) {
  for (const CourseRules& course : kCourses) {
    EXPECT_EQ(course_betting_table()[racecourse_by_name(sjis(course.name))->course_number - 1].dominance_margin,
              course.margin)
        << course.name;
    // A lead of exactly the margin is close; a quarter more dominates.
    EXPECT_EQ(betting_combinations(sjis(course.name), ranking_with_lead(course.margin)), combinations_of(course.close))
        << course.name;
    EXPECT_EQ(betting_combinations(sjis(course.name), ranking_with_lead(course.margin + 0.25f)),
              combinations_of(kTopWithEach))
        << course.name;
  }
}

}  // namespace
}  // namespace pavu
