/*
 * Spreads a seed over the lanes and hands out numbers in bulk; fill uses the same step_ and next_
 * as next, so the two can be mixed without skipping or repeating a number.
 */
#include "predictor/scoring/random_source.h"

#include <chrono>

namespace pavu {

std::array<RandomSource::Lanes::LaneState, RandomSource::kLanes> RandomSource::lane_states(std::uint32_t seed) {
  // SplitMix64 never gives the same number twice in a row, so no lane starts from all zeros.
  SplitMix64 spread(seed);
  std::array<Lanes::LaneState, kLanes> states;
  for (Lanes::LaneState& state : states) {
    for (std::size_t half = 0; half < 2; ++half) {
      const std::uint64_t bits = spread();
      state[2 * half] = static_cast<std::uint32_t>(bits);
      state[2 * half + 1] = static_cast<std::uint32_t>(bits >> 32);
    }
  }
  return states;
}

RandomSource::RandomSource(std::uint32_t seed) : lanes_(lane_states(seed)) {}

void RandomSource::fill(std::span<std::uint32_t> out) {
  // Leftovers go first to keep the order of next: with next_ at 5, a request for 20 takes 3 here,
  // 16 from two whole steps and 1 after a refill.
  std::size_t done = 0;
  while (done < out.size() && next_ < kLanes) out[done++] = step_[next_++];
  // Whole steps straight into out.
  const std::size_t whole = (out.size() - done) / kLanes;
  lanes_.steps(out.data() + done, whole);
  done += whole * kLanes;
  if (done < out.size()) {
    refill();
    while (done < out.size()) out[done++] = step_[next_++];
  }
}

RandomSource RandomSource::from_clock() {
  auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  auto bits = static_cast<std::uint64_t>(ticks);
  // The cast alone would drop the upper half.
  return RandomSource(static_cast<std::uint32_t>(bits ^ (bits >> 32)));
}

}  // namespace pavu
