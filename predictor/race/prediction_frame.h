// The frame of a prediction run: read the race cards, walk the races of the day, reject those that
// cannot be predicted, load the runners and usable past races of the others, compute their time scores
// and hand each loaded race to the scoring, then reveal the results.
#pragma once

#include <string>

#include "predictor/race/race_data.h"
#include "predictor/race/run_environment.h"

namespace pavu {

// What the frame knows of the run, for the steps it calls.
struct RunContext {
  RunEnvironment& env;
  std::string meeting_code;        // the seven characters of the file names (characters 2-8)
  std::string race_card_path;      // data folder + race-card file name
  std::string horse_record_path;   // data folder + horse-record file name
  RaceList race_list;
};

// The scoring the frame hands every loaded race to: the per-race computation that follows the time
// scores (ratings, overall score, marks, place rates, betting line and report block). PredictorScoring
// is the predictor's own; the frame's tests and benchmarks put their own in its place.
class RaceScoring {
 public:
  virtual ~RaceScoring() = default;
  // Once per run, after the race list is read: creates the betting file and sets the betting text.
  virtual void start_run(const RunContext& run) = 0;
  // Once per loaded race, after its time scores. A race the scoring cannot predict after all is left
  // without output and marked race.passed_over, so that the run goes on as after any rejected race.
  virtual void predict_race(const RunContext& run, LoadedRace& race) = 0;
  // Once per run that reaches its end, after the last race and before the results are revealed.
  virtual void finish_run(const RunContext& run) { static_cast<void>(run); }
};

// Performs the frame of the run for the environment's selected meeting day, handing every loaded race to
// `scoring` (run_prediction is the run with the predictor's own scoring), and returns how many races
// were predicted. Throws FileError when a race-card or horse-record file is missing or short, and
// UnreadableDay when no race was predicted because the day's lines cannot be read; the run then does
// not end as a run does (no finish_run, no reveal_result).
int run_prediction_frame(RunEnvironment& env, RaceScoring& scoring);

}  // namespace pavu
