// How well probabilities foretold what happened, runner by runner: the Brier score (mean squared
// difference between the probability and 1 or 0) and the log loss (mean of −log of the probability
// given to what happened), with the natural logarithm of reproducible_math.
#pragma once

namespace pavu::model {

// Rates of the 78-trial simulation hold 0 and 1; for the log loss they are kept within half a trial of
// either end.
inline constexpr double kRateClip = 0.5 / 78.0;
// The model never gives exactly 0 or 1, but a far outsider's chance may round to them.
inline constexpr double kModelClip = 1e-9;

struct ProbabilityScore {
  int runners = 0;
  double squared_error = 0;  // sums
  double log_loss_sum = 0;

  // One runner given probability p of something that did or did not happen; for the log loss, p is
  // first kept within [clip, 1 − clip].
  void add(double p, bool happened, double clip);
  void add(const ProbabilityScore& other);
  double brier() const;     // 0 without runners
  double log_loss() const;  // 0 without runners
};

// The same three probabilities side by side: the simulation's rates, 1/n (or min(3, n)/n for the first
// three) and the model's.
struct ScoreTriple {
  ProbabilityScore rates, chance, model;
  void add(const ScoreTriple& other);
};

}  // namespace pavu::model
