// The scoring side of a prediction run: the betting file and betting text when the run starts, and for
// every loaded race its ratings, overall scores, ranking, place rates, betting line, marks and report
// block. run_prediction is the one entry point for the predictor's windows and the command-line tools.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "predictor/race/prediction_run.h"
#include "predictor/race/race_data.h"
#include "predictor/race/run_environment.h"
#include "predictor/scoring/race_outcome.h"
#include "predictor/scoring/random_source.h"

namespace pavu {

// Ratings → overall scores → ranking → place rates → marks of one loaded race, without output. Empty
// when the race is not predicted (today's track text is neither turf nor dirt).
std::optional<RaceOutcome> score_race(const LoadedRace& race, RandomSource& random);

// Output folder + "K" + meeting code + ".003", and + "S" + meeting code + ".SHO".
std::string betting_file_path(const RunContext& run);
std::string report_file_path(const RunContext& run);

class ScoringPrediction : public RacePrediction {
 public:
  explicit ScoringPrediction(RandomSource& random) : random_(random) {}

  // Creates (or empties) the betting file with its header and sets the betting text.
  void start_run(const RunContext& run) override;
  // Appends the race's betting line and report block to the files and to the two texts. A race whose
  // track is neither turf nor dirt writes nothing and is marked passed over, so the run goes on through
  // the next-race step. A failed write throws FileError and so stops the run.
  void predict_race(const RunContext& run, LoadedRace& race) override;

 private:
  RandomSource& random_;
};

// Performs the whole prediction run for the environment's selected meeting day. The place-rate draws are
// seeded from the clock, or from seed when one is given so that the run repeats exactly. Throws FileError
// when a data file is missing or short or an output file cannot be written.
void run_prediction(RunEnvironment& env, std::optional<std::uint32_t> seed);

}  // namespace pavu
