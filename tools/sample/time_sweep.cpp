/*
 * Maps any index to its pair by arithmetic alone.
 */
#include "tools/sample/time_sweep.h"

namespace pavu::sample {

SweepPair sweep_pair(long index) {
  constexpr long weights = kSweepLastWeight - kSweepFirstWeight + 1;
  index %= kSweepPairs;
  // The remainder keeps the sign; -1 becomes the last pair.
  if (index < 0) index += kSweepPairs;
  int tenths = kSweepFirstTenths + static_cast<int>(index / weights);
  // 2399 tenths gives 3 minutes and 599, so 3599.
  return {tenths / 600 * 1000 + tenths % 600, kSweepFirstWeight + static_cast<int>(index % weights)};
}

}  // namespace pavu::sample
