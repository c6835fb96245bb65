// Uniform random numbers in [0, 1) for the place-rate simulation, seeded once per run: from the clock,
// so runs started at different times differ, or from a seed the caller gives, so a run repeats exactly.
#pragma once

#include <cstdint>
#include <random>

namespace pavu {

// Where the simulation takes its draws from; tests put a scripted sequence behind it.
class UniformSource {
 public:
  virtual ~UniformSource() = default;
  // A value in [0, 1).
  virtual float uniform() = 0;
};

class RandomSource final : public UniformSource {
 public:
  explicit RandomSource(std::uint32_t seed) : engine_(seed) {}
  // Seeded from the time of day.
  static RandomSource from_clock();

  // 24 random bits scaled by 2^-24: every value is a float, evenly spaced, and 1 is never reached
  // (std::uniform_real_distribution<float> can round up to 1). Defined here so that the simulation, which
  // holds the run's generator by its own type, draws without a call through the interface.
  float uniform() override {
    constexpr float kStep = 1.0f / 16777216.0f;  // 2^-24
    return static_cast<float>(engine_() >> 8) * kStep;
  }

 private:
  std::mt19937 engine_;
};

}  // namespace pavu
