#include "predictor/scoring/random_source.h"

#include <chrono>

namespace pavu {

RandomSource RandomSource::from_clock() {
  auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  auto bits = static_cast<std::uint64_t>(ticks);
  return RandomSource(static_cast<std::uint32_t>(bits ^ (bits >> 32)));
}

float RandomSource::uniform() {
  constexpr float kStep = 1.0f / 16777216.0f;  // 2^-24
  return static_cast<float>(engine_() >> 8) * kStep;
}

}  // namespace pavu
