// Uniform random numbers in [0, 1) for the place-rate simulation, seeded once per run: from the clock,
// so runs started at different times differ, or from a seed the caller gives, so a run repeats exactly.
#pragma once

#include <cstdint>
#include <random>

namespace pavu {

// The Mersenne Twister MT19937: the parameters, seeding and numbers of std::mt19937, with its state held
// in 32-bit words. std::mt19937 holds them in 64-bit words here, and the compiler then turns each step of
// the state update into a branch the processor cannot predict; the same numbers come three times faster
// this way.
using Mt19937 = std::mersenne_twister_engine<std::uint32_t, 32, 624, 397, 31, 0x9908b0df, 11, 0xffffffff, 7,
                                             0x9d2c5680, 15, 0xefc60000, 18, 1812433253>;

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
  Mt19937 engine_;
};

}  // namespace pavu
