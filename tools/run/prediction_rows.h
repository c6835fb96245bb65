// The numbers behind a prediction run, race by race: every predicted race with its runners' ratings,
// overall scores, ranks, marks and place rates and its betting combinations, recorded while the run
// scores the race with the predictor's own scoring. pavu-run exports them and pavu-backtest checks them
// against the races' results.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "predictor/race/race_data.h"
#include "predictor/race/run_environment.h"
#include "predictor/scoring/betting.h"
#include "predictor/scoring/prediction.h"
#include "predictor/scoring/race_outcome.h"
#include "tools/model/chance_model.h"

namespace pavu::rows {

struct PredictedRace {
  int number = 0;                  // race number: line number in the race-card file
  std::string summary;             // its race summary (Shift-JIS)
  int runner_count = 0;
  std::array<std::string, kMaxRunners> horse_names;  // the 18-byte name fields, runner i at index i - 1
  RaceOutcome outcome;
  Combinations combinations{};     // lower runner number first; {0, 0} for a place the race lacks
  std::optional<model::RaceChances> chances;  // the chance model's, when one is used
};

struct PredictedDay {
  std::string meeting_code;        // e.g. 9612155
  std::string day_text;            // e.g. 東京96年12月15日 (Shift-JIS)
  std::vector<PredictedRace> races;
};

// Keeps every race the scoring predicts, in run order, as the scoring tells of it.
class PredictedRaceRecorder : public ScoredRaceObserver {
 public:
  PredictedRaceRecorder() { races_.reserve(12); }  // a meeting day holds up to 12 races, seldom more

  void race_scored(const LoadedRace& race, const RaceOutcome& outcome, const Combinations& combinations) override;

  std::vector<PredictedRace>& races() { return races_; }

 private:
  std::vector<PredictedRace> races_;
};

// The prediction run of the environment's selected meeting day as run_prediction performs it (seeded
// from `seed`, or from the clock), recording every predicted race. Without write_outputs no file is
// written and the result texts stay empty. Throws FileError as the run does.
PredictedDay predict_meeting_day(RunEnvironment& env, std::optional<std::uint32_t> seed, bool write_outputs);

// Gives every race of the day the chances of the model, by the day's racecourse and each race's surface.
void add_model_chances(PredictedDay& day, const model::ChanceModel& model);

}  // namespace pavu::rows
