#include "predictor/scoring/random_source.h"

#include <chrono>

namespace pavu {

RandomSource RandomSource::from_clock() {
  auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  auto bits = static_cast<std::uint64_t>(ticks);
  return RandomSource(static_cast<std::uint32_t>(bits ^ (bits >> 32)));
}

}  // namespace pavu
