#include "predictor/race/time_score.h"

#include <gtest/gtest.h>

namespace pavu {
namespace {

PastRace past_race(float course, float distance, float track, float going, float time, float weight) {
  PastRace past;
  past.course_number = course;
  past.distance = distance;
  past.track_code = track;
  past.going_code = going;
  past.finishing_time = time;
  past.weight_carried = weight;
  return past;
}

LoadedRace race_of(std::initializer_list<std::vector<PastRace>> runners) {
  LoadedRace race;
  for (const std::vector<PastRace>& past_races : runners) {
    Runner& runner = race.runners[race.runner_count++];
    runner.past_race_count = static_cast<int>(past_races.size());
    for (std::size_t j = 0; j < past_races.size(); ++j) runner.past[j] = past_races[j];
  }
  return race;
}

TEST(TimeScore, Seconds) {
  EXPECT_FLOAT_EQ(finishing_seconds(1234), 83.4f);
  EXPECT_FLOAT_EQ(finishing_seconds(1109), 70.9f);
  EXPECT_FLOAT_EQ(finishing_seconds(2005), 120.5f);
  EXPECT_FLOAT_EQ(finishing_seconds(0), 0.0f);
  EXPECT_FLOAT_EQ(finishing_seconds(599), 59.9f);
}

TEST(TimeScore, WorkedExamples) {
  struct Case {
    const char* what;
    PastRace past;
    float adjusted;
    float score;
  };
  const Case cases[] = {
      {"turf sapporo 1200 going 1", past_race(1, 12, 10, 1, 1109, 550), 70.9f, -0.01f},
      {"carrying 57 kg", past_race(1, 12, 10, 1, 1109, 570), 70.556f, 0.334f},
      {"going 3", past_race(1, 12, 10, 3, 1109, 550), 70.191f, 0.699f},
      {"dirt tokyo 1600 going 4", past_race(5, 16, 24, 4, 1385, 550), 100.1745f, -0.6145f},
      {"track code 22 is turf", past_race(5, 16, 22, 2, 1385, 550), 98.0075f, 96.07f - 98.0075f},
      {"track code 23 is dirt", past_race(5, 16, 23, 2, 1385, 550), 98.9925f, 99.56f - 98.9925f},
      {"turf nakayama 1400 has no standard time", past_race(6, 14, 10, 1, 1250, 550), 85.0f, 0.0f},
      {"going code outside 1 to 4", past_race(1, 12, 10, 7, 1109, 550), 70.9f, -0.01f},
      {"blank time and weight", past_race(1, 12, 10, 1, 0, 0), 9.46f, 70.89f - 9.46f},
  };
  for (const Case& c : cases) {
    LoadedRace race = race_of({{c.past}});
    ASSERT_TRUE(compute_time_scores(race)) << c.what;
    EXPECT_NEAR(race.runners[0].past[0].adjusted_time, c.adjusted, 1e-4) << c.what;
    EXPECT_NEAR(race.runners[0].past[0].time_score, c.score, 1e-4) << c.what;
  }
}

TEST(TimeScore, GoingFactors) {
  EXPECT_EQ(going_factor(Surface::turf, 2), 0.995f);
  EXPECT_EQ(going_factor(Surface::turf, 4), 0.98f);
  EXPECT_EQ(going_factor(Surface::dirt, 3), 1.01f);
  EXPECT_EQ(going_factor(Surface::dirt, 0), 1.0f);
  EXPECT_EQ(going_factor(Surface::dirt, 11), 1.0f);
}

TEST(TimeScore, StandardTimesByCourseAndDistance) {
  EXPECT_EQ(standard_time(Surface::turf, 1, 26), 164.82f);
  EXPECT_EQ(standard_time(Surface::turf, 6, 36), 227.2f);
  EXPECT_EQ(standard_time(Surface::turf, 10, 26), 164.8f);
  EXPECT_EQ(standard_time(Surface::dirt, 5, 21), 133.4f);
  EXPECT_EQ(standard_time(Surface::dirt, 7, 23), 149.8f);
  EXPECT_EQ(standard_time(Surface::dirt, 10, 17), 110.95f);
  EXPECT_EQ(standard_time(Surface::turf, 5, 10), std::nullopt);   // no 1000 m turf at 東京
  EXPECT_EQ(standard_time(Surface::dirt, 5, 18), std::nullopt);
  EXPECT_EQ(standard_time(Surface::turf, 5, 16.5f), std::nullopt);  // no interpolation
}

TEST(TimeScore, PastRaceOutsideTheRacecoursesRejectsTheRace) {
  for (float course : {0.0f, 11.0f, 0.5f, 5.5f, -5.0f}) {
    // The bad past race sits behind good ones, at the second runner.
    LoadedRace race = race_of({{past_race(5, 16, 10, 1, 1355, 550)},
                               {past_race(5, 16, 10, 1, 1355, 550), past_race(course, 16, 10, 1, 1355, 550)}});
    EXPECT_FALSE(compute_time_scores(race)) << course;
  }
  EXPECT_TRUE(is_course_number(10));
  EXPECT_TRUE(is_course_number(1));
}

TEST(TimeScore, OnlyThePastRacesInUseAreScored) {
  // A filled slot beyond the past-race count is not looked at, even with a bad course number.
  LoadedRace race = race_of({{past_race(5, 16, 10, 1, 1355, 550), past_race(99, 16, 10, 1, 1355, 550)}});
  race.runners[0].past_race_count = 1;
  EXPECT_TRUE(compute_time_scores(race));
  EXPECT_EQ(race.runners[0].past[1].time_score, 0.0f);
}

}  // namespace
}  // namespace pavu
