/*
 * Sums squared error and log loss runner by runner, and divides by the count only when a mean is
 * asked for, so partial sums can be merged.
 */
#include "tools/model/probability_score.h"

#include <algorithm>

#include "common/reproducible_math.h"

namespace pavu::model {

void ProbabilityScore::add(double p, bool happened, double clip) {
  const double outcome = happened ? 1.0 : 0.0;
  ++runners;
  squared_error += (p - outcome) * (p - outcome);
  // Only the log loss is clipped: at clip 0.01, a chance of 0 that happened costs −ln 0.01 ≈ 4.6,
  // not infinity.
  const double kept = std::clamp(p, clip, 1.0 - clip);
  log_loss_sum -= log_of(happened ? kept : 1.0 - kept);
}

void ProbabilityScore::add(const ProbabilityScore& other) {
  runners += other.runners;
  squared_error += other.squared_error;
  log_loss_sum += other.log_loss_sum;
}

// With no runners the mean is 0, which equals a perfect score.
double ProbabilityScore::brier() const { return runners ? squared_error / runners : 0.0; }
double ProbabilityScore::log_loss() const { return runners ? log_loss_sum / runners : 0.0; }

void ScoreTriple::add(const ScoreTriple& other) {
  rates.add(other.rates);
  chance.add(other.chance);
  model.add(other.model);
}

}  // namespace pavu::model
