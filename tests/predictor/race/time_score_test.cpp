/*
 * Checks how a past race's finishing time becomes a time score: the packed time is turned into
 * seconds, corrected for the weight carried and the going, and subtracted from the standard time
 * for that surface, course and distance, so a faster run scores higher. Races are built in memory,
 * compute_time_scores writes its results back into the past races, and the tests read them there.
 * The standard times are also compared with a second copy kept here as text, so changing one means
 * changing both.
 */
#include "predictor/race/time_score.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "predictor/race/standard_times.h"

namespace pavu {
namespace {

// Takes the values in the packed units of the race data: distance in hundreds of metres, time as
// minute, seconds and tenths run together, weight in tenths of a kilogram. So 12, 1109 and 550
// mean 1200 m, 1:10.9 and 55 kg. Fields not named here keep their defaults.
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
    // Taking the slot and counting the runner happen in one step, so runner_count is always the
    // index of the next free slot.
    Runner& runner = race.runners[race.runner_count++];
    runner.past_race_count = static_cast<int>(past_races.size());
    for (std::size_t j = 0; j < past_races.size(); ++j) runner.past[j] = past_races[j];
  }
  return race;
}

// The last three digits are seconds and tenths, and what stands before them is minutes: 1234 is 1
// minute and 23.4 seconds, or 83.4. A plain division by ten would give 123.4. With no minute
// digit, 599 is just 59.9.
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
  // The score is the standard time minus the adjusted time. Weight counts from 55 kg at 0.172 s
  // per kilogram: 57 kg takes off 0.344, so 70.9 becomes 70.556 and the score 70.89 - 70.556 =
  // 0.334. Going multiplies the time: 70.9 * 0.99 = 70.191. A blank weight is read as 0 kg, 55
  // below the base, which adds 55 * 0.172 = 9.46 to a time of 0. Without a standard time the score
  // is 0, though the adjusted time is still filled in.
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

// Turf factors lie below 1 and dirt factors above it, so the same going code moves the time in
// opposite directions on the two surfaces. A code outside 1 to 4 leaves the time unchanged.
TEST(TimeScore, GoingFactors) {
  EXPECT_EQ(going_factor(Surface::turf, 2), 0.995f);
  EXPECT_EQ(going_factor(Surface::turf, 4), 0.98f);
  EXPECT_EQ(going_factor(Surface::dirt, 3), 1.01f);
  EXPECT_EQ(going_factor(Surface::dirt, 0), 1.0f);
  EXPECT_EQ(going_factor(Surface::dirt, 11), 1.0f);
}

// Courses count from 1 and distances are in hundreds of metres, so (turf, 1, 26) is the 2600 m
// time of the first course. A distance that is not listed gives nullopt rather than a neighbouring
// time.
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

// The standard times as the racecourses' tables state them, course by course in course-number order,
// distances in metres. Kept as text apart from the code's own table, so a typo in either shows.
const char* const kTurfTimes[] = {
    "1000: 59.33; 1200: 70.89; 1500: 90.7; 1800: 110.11; 2000: 122.71; 2600: 164.82",                   // 札幌
    "1000: 59.76; 1200: 70.98; 1700: 105.7; 1800: 109.82; 2000: 122.38; 2500: 157.1",                   // 函館
    "1000: 58.99; 1200: 71.3; 1700: 105.2; 1800: 110.5; 2000: 123.1; 2600: 163.79",                     // 福島
    "1000: 58.92; 1200: 70.84; 1400: 83.57; 1500: 90.1; 1600: 96.07; 1800: 109.57; 2000: 123.9; 2200: 136.06",  // 新潟
    "1400: 83.62; 1600: 96.07; 1800: 109.39; 2000: 122.15; 2200: 136.6; 2300: 143.2; 2400: 149.3; 2500: 154.1; "
    "3200: 201.7",                                                                                      // 東京
    "1200: 70.76; 1600: 96.42; 1800: 110.6; 2000: 123.5; 2200: 136; 2500: 155.1; 2600: 162.7; 3200: 203.4; "
    "3600: 227.2",                                                                                      // 中山
    "1000: 58.92; 1200: 71.13; 1700: 104.4; 1800: 110.6; 2000: 122.8; 2400: 149.4; 2500: 156.5; 3000: 189.5",  // 中京
    "1200: 71.27; 1400: 85.05; 1600: 97.51; 1800: 109.8; 2000: 123.9; 2200: 136.6; 2400: 149.9; 3000: 189.1; "
    "3200: 201.8",                                                                                      // 京都
    "1200: 72.44; 1400: 85.2; 1600: 98.67; 2000: 126.1; 2200: 139; 2500: 159.6",                        // 阪神
    "1000: 59.28; 1200: 71.16; 1700: 104.2; 1800: 111; 2000: 123.8; 2600: 164.8",                       // 小倉
};
// Same format and course order as the turf rows. The fifth row's 99.56 at 1600 m is the time
// behind the dirt example above: 99.56 - 100.1745 = -0.6145.
const char* const kDirtTimes[] = {
    "1000: 61.11; 1700: 107.1",                                          // 札幌
    "1000: 62.67; 1700: 108.6",                                          // 函館
    "1000: 61.36; 1700: 108.5",                                          // 福島
    "1000: 61.63; 1200: 75.3; 1700: 109.4",                              // 新潟
    "1200: 73.89; 1400: 87.04; 1600: 99.56; 1700: 106.8; 2100: 133.4",   // 東京
    "1200: 73.54; 1800: 115.2; 2400: 155.5",                             // 中山
    "1000: 61.93; 1600: 103.5; 1700: 108.99; 2200: 143.3; 2300: 149.8",  // 中京
    "1200: 73.74; 1400: 86.57; 1700: 109.03; 1800: 114.09",              // 京都
    "1200: 75.13; 1400: 88.34; 1700: 111.15; 1800: 116.3",               // 阪神
    "1000: 62.6; 1700: 110.95",                                          // 小倉
};

// "1000: 59.33; 1200: 70.89" as distance in hundreds of metres → seconds.
std::map<int, float> times_of(std::string_view row) {
  std::map<int, float> times;
  std::istringstream in{std::string(row)};
  int metres = 0;
  char colon = 0, semicolon = 0;
  float seconds = 0;
  // Each pass reads one "metres: seconds" pair. The last pair has no semicolon after it, so
  // reading the separator fails there, and the failed stream ends the loop with that pair already
  // stored.
  while (in >> metres >> colon >> seconds) {
    times[metres / 100] = seconds;
    in >> semicolon;
  }
  return times;
}

TEST(TimeScore, EveryStandardTimeAndNoOther) {
  for (Surface surface : {Surface::turf, Surface::dirt}) {
    const auto& rows = surface == Surface::turf ? kTurfTimes : kDirtTimes;
    for (int course = 1; course <= 10; ++course) {
      const std::map<int, float> times = times_of(rows[course - 1]);
      // Stops at a row that yields nothing, which would otherwise turn every distance into an
      // expected nullopt.
      ASSERT_FALSE(times.empty());
      // Every distance of 800 to 4000 m: the listed time, or none.
      for (int distance = 8; distance <= 40; ++distance) {
        auto listed = times.find(distance);
        std::optional<float> expected;
        if (listed != times.end()) expected = listed->second;
        // Compares the optionals whole, so a time missing from the table and a time too many both
        // fail. The seconds must match exactly, as both sides are the nearest float to the same
        // decimal text.
        EXPECT_EQ(standard_time(surface, course, static_cast<float>(distance)), expected)
            << (surface == Surface::turf ? "turf" : "dirt") << " course " << course << " at " << distance * 100 << " m";
      }
    }
  }
}

TEST(TimeScore, PastRaceOutsideTheRacecoursesRejectsTheRace) {
  // One course on either side of the range 1 to 10, a negative one and two fractions. 5.5 matters
  // because cutting it to an integer would give the valid course 5.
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
  // race_of has counted both past races, so the count is lowered by hand to leave the second slot
  // filled but out of use.
  race.runners[0].past_race_count = 1;
  EXPECT_TRUE(compute_time_scores(race));
  EXPECT_EQ(race.runners[0].past[1].time_score, 0.0f);
}

}  // namespace
}  // namespace pavu
