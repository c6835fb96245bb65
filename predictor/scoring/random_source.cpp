#include "predictor/scoring/random_source.h"

#include <algorithm>
#include <chrono>

namespace pavu {

Mt19937::Mt19937(std::uint32_t seed) : next_(kStateSize) {
  state_[0] = seed;
  for (std::size_t i = 1; i < kStateSize; ++i)
    state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
}

void Mt19937::twist() {
  constexpr std::size_t kShift = 397;
  constexpr std::uint32_t kUpper = 0x80000000u, kLower = 0x7fffffffu, kMatrix = 0x9908b0dfu;
  auto mix = [&](std::size_t i, std::size_t next, std::size_t shifted) {
    const std::uint32_t y = (state_[i] & kUpper) | (state_[next] & kLower);
    state_[i] = state_[shifted] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
  };
  std::size_t i = 0;
  for (; i < kStateSize - kShift; ++i) mix(i, i + 1, i + kShift);
  for (; i < kStateSize - 1; ++i) mix(i, i + 1, i + kShift - kStateSize);
  mix(kStateSize - 1, 0, kShift - 1);
  next_ = 0;
}

void Mt19937::generate_uniform(std::span<float> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    if (next_ == kStateSize) twist();
    const std::size_t run = std::min(out.size() - done, kStateSize - next_);
    // Eight at a time, a loop of fixed length the compiler turns into vector steps; the same numbers.
    constexpr std::size_t kStep = 8;
    std::size_t k = 0;
    for (; k + kStep <= run; k += kStep)
      for (std::size_t v = 0; v < kStep; ++v) out[done + k + v] = uniform_of(temper(state_[next_ + k + v]));
    for (; k < run; ++k) out[done + k] = uniform_of(temper(state_[next_ + k]));
    next_ += run;
    done += run;
  }
}

RandomSource RandomSource::from_clock() {
  auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  auto bits = static_cast<std::uint64_t>(ticks);
  return RandomSource(static_cast<std::uint32_t>(bits ^ (bits >> 32)));
}

}  // namespace pavu
