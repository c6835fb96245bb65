// The sweep of finishing times and weights carried: every pair of a finishing time from 0:55.0 to 3:59.9
// and a weight carried from 48.0 to 62.0 kg, numbered from 0. Days made with the sweep give each of
// their past races the next pair, so that a run over them meets every pair the predictor's time
// arithmetic can see in a flat race; a build that rounds that arithmetic differently shows up in the
// runners' ratings.
#pragma once

namespace pavu::sample {

struct SweepPair {
  int time_field = 0;  // minutes × 1000 + tenths of a second
  int weight = 0;      // tenths of a kilogram
};

inline constexpr int kSweepFirstTenths = 550, kSweepLastTenths = 2399;  // 0:55.0 to 3:59.9
inline constexpr int kSweepFirstWeight = 480, kSweepLastWeight = 620;   // 48.0 to 62.0 kg
inline constexpr long kSweepPairs =
    long{kSweepLastTenths - kSweepFirstTenths + 1} * (kSweepLastWeight - kSweepFirstWeight + 1);

// Pair `index` (taken modulo kSweepPairs): the weights of one finishing time in turn, then the next time.
SweepPair sweep_pair(long index);

}  // namespace pavu::sample
