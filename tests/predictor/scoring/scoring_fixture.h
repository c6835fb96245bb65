// Loaded races built directly, as the run hands them to the scoring once their time scores are known.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/sjis.h"
#include "predictor/race/race_data.h"

namespace pavu::test {

// The facts of a race summary that scoring and the report read; names and texts in UTF-8.
struct SummaryFields {
  std::string course = "東京";
  std::string year = "96";
  std::string meeting_number = "5";
  std::string meeting_day = "8";
  std::string month_day = "1215";
  std::string start_time = "12:35";
  std::string track = "芝左";          // four bytes in Shift-JIS, or two characters of a code and blanks
  std::string runners = "10";
  std::string distance = "1600";
};

inline std::string race_summary(const SummaryFields& fields) {
  std::string s = sjis(fields.course) + fields.year + fields.meeting_number + fields.meeting_day + fields.month_day +
                  fields.start_time + sjis(fields.track) + sjis("サラ系４歳以上    ") + sjis("1600万下") +
                  fields.runners + fields.distance;
  s.resize(113, ' ');
  return s;
}

struct PastFields {
  float time_score = 0.0f;
  float track_code = 10.0f;       // turf
  float runners = 10.0f;
  float finishing_position = 3.0f;
  float popularity_order = 2.0f;
  std::string year = "96";
  std::string month_day = "1124";
};

struct RunnerFields {
  std::string name = "HORSE";     // UTF-8; padded to 18 bytes of Shift-JIS
  std::vector<PastFields> past = {PastFields{}};
};

inline LoadedRace loaded_race(const std::vector<RunnerFields>& runners, const SummaryFields& summary = {},
                              int number = 5) {
  LoadedRace race;
  race.number = number;
  race.summary = race_summary(summary);
  race.runner_count = static_cast<int>(runners.size());
  for (std::size_t i = 0; i < runners.size(); ++i) {
    Runner& runner = race.runners[i];
    std::string name = sjis(runners[i].name);
    name.resize(18, ' ');
    runner.horse_name = name;
    runner.past_race_count = static_cast<int>(runners[i].past.size());
    for (std::size_t j = 0; j < runners[i].past.size(); ++j) {
      const PastFields& fields = runners[i].past[j];
      PastRace& past = runner.past[j];
      past.time_score = fields.time_score;
      past.track_code = fields.track_code;
      past.runners = fields.runners;
      past.finishing_position = fields.finishing_position;
      past.popularity_order = fields.popularity_order;
      past.year = fields.year;
      past.month_day = fields.month_day;
    }
  }
  return race;
}

inline std::size_t sjis_bytes(std::string_view utf8) { return sjis(utf8).size(); }

}  // namespace pavu::test
