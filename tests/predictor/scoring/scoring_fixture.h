// Loaded races built directly, as the run hands them to the scoring once their time scores are known.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/sjis.h"
#include "predictor/race/race_data.h"

namespace pavu::testing {

// The facts of a race summary that scoring and the report read; names and texts in UTF-8.
struct SummarySpec {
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

inline std::string race_summary(const SummarySpec& spec) {
  std::string s = sjis(spec.course) + spec.year + spec.meeting_number + spec.meeting_day + spec.month_day +
                  spec.start_time + sjis(spec.track) + sjis("サラ系４歳以上    ") + sjis("1600万下") +
                  spec.runners + spec.distance;
  s.resize(113, ' ');
  return s;
}

struct PastSpec {
  float time_score = 0.0f;
  float track_code = 10.0f;       // turf
  float runners = 10.0f;
  float finishing_position = 3.0f;
  float popularity_order = 2.0f;
  std::string year = "96";
  std::string month_day = "1124";
};

struct RunnerSpec {
  std::string name = "HORSE";     // UTF-8; padded to 18 bytes of Shift-JIS
  std::vector<PastSpec> past = {PastSpec{}};
};

inline LoadedRace loaded_race(const std::vector<RunnerSpec>& runners, const SummarySpec& summary = {},
                              int number = 5) {
  LoadedRace race;
  race.number = number;
  race.summary = race_summary(summary);
  race.runner_count = static_cast<int>(runners.size());
  for (std::size_t i = 0; i < runners.size(); ++i) {
    Runner& runner = race.runners[i];
    runner.horse_name = sjis(runners[i].name);
    runner.horse_name.resize(18, ' ');
    runner.past_race_count = static_cast<int>(runners[i].past.size());
    for (std::size_t j = 0; j < runners[i].past.size(); ++j) {
      const PastSpec& spec = runners[i].past[j];
      PastRace& past = runner.past[j];
      past.time_score = spec.time_score;
      past.track_code = spec.track_code;
      past.runners = spec.runners;
      past.finishing_position = spec.finishing_position;
      past.popularity_order = spec.popularity_order;
      past.year = spec.year;
      past.month_day = spec.month_day;
    }
  }
  return race;
}

inline std::size_t sjis_bytes(std::string_view utf8) { return sjis(utf8).size(); }

}  // namespace pavu::testing
