/*
 * Runs one prediction from a random source built from the given seed, else from the clock.
 */
#include "predictor/scoring/prediction.h"

namespace pavu {

void run_prediction(RunEnvironment& env, std::optional<std::uint32_t> seed) {
  RandomSource random = seed ? RandomSource(*seed) : RandomSource::from_clock();
  ScoringPrediction prediction(random);
  perform_prediction_run(env, prediction);
}

}  // namespace pavu
