// A stand-in for the scoring: records what the run frame handed it and writes one report line per race
// to the result text and to the report file, so tests can see which races were predicted and that
// output written before a failure stays.
#pragma once

#include <string>
#include <vector>

#include "common/text_file.h"
#include "predictor/race/prediction_frame.h"

namespace pavu::test {

struct PredictedRace {
  int number = 0;
  std::string summary;
  int runner_count = 0;
  std::vector<std::string> horse_names;
  std::vector<int> past_race_counts;
  float first_time_score = 0;   // runner 1, past race 1
};

class FakeRaceScoring : public RaceScoring {
 public:
  // Races that the fake passes over after all, as the scoring does for a track it cannot score.
  std::vector<int> pass_over;

  void start_run(const RunContext& run) override {
    ++runs_started;
    races_in_list = static_cast<int>(run.race_list.summaries.size());
    run.env.set_betting_text("BETTING HEADER\r\n");
  }

  void predict_race(const RunContext& run, LoadedRace& race) override {
    for (int r : pass_over)
      if (r == race.number) {
        race.passed_over = true;
        return;
      }
    PredictedRace seen{race.number, race.summary, race.runner_count, {}, {}, race.runners[0].past[0].time_score};
    for (int i = 0; i < race.runner_count; ++i) {
      seen.horse_names.emplace_back(race.runners[i].horse_name);
      seen.past_race_counts.push_back(race.runners[i].past_race_count);
    }
    predicted.push_back(seen);
    std::string line = "RACE " + std::to_string(race.number);
    run.env.append_report_line(line);
    append_text_file(report_path(run), line + "\r\n");
  }

  static std::string report_path(const RunContext& run) {
    return run.env.output_folder() + "S" + run.meeting_code + ".SHO";
  }

  std::vector<int> predicted_numbers() const {
    std::vector<int> numbers;
    for (const PredictedRace& race : predicted) numbers.push_back(race.number);
    return numbers;
  }

  int runs_started = 0;
  int races_in_list = 0;
  std::vector<PredictedRace> predicted;
};

}  // namespace pavu::test
