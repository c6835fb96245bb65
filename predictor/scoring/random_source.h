// Uniform random numbers in [0, 1) for the place-rate simulation, seeded once per run: from the clock,
// so runs started at different times differ, or from a seed the caller gives, so a run repeats exactly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pavu {

// The Mersenne Twister MT19937: the parameters, seeding and numbers of std::mt19937. Its own code rather
// than std::mt19937 so that a run of numbers can be taken at once: the simulation draws a few thousand
// per race, and tempering a run of the state in one loop costs a fraction of a call per number.
class Mt19937 {
 public:
  explicit Mt19937(std::uint32_t seed = 5489u);

  std::uint32_t operator()() {
    if (next_ == kStateSize) twist();
    return temper(state_[next_++]);
  }
  void discard(unsigned long long count) {
    for (; count > 0; --count) (*this)();
  }

  // The next out.size() numbers, each as 24 bits scaled by 2^-24 (see RandomSource::uniform).
  void generate_uniform(std::span<float> out);

 private:
  static constexpr std::size_t kStateSize = 624;
  static std::uint32_t temper(std::uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    return y ^ (y >> 18);
  }
  void twist();

  std::array<std::uint32_t, kStateSize> state_;
  std::size_t next_;
};

// 24 random bits scaled by 2^-24: every value is a float, evenly spaced, and 1 is never reached
// (std::uniform_real_distribution<float> can round up to 1).
inline float uniform_of(std::uint32_t bits) {
  constexpr float kStep = 1.0f / 16777216.0f;  // 2^-24
  return static_cast<float>(static_cast<std::int32_t>(bits >> 8)) * kStep;
}

// Where the simulation takes its draws from; tests put a scripted sequence behind it.
class UniformSource {
 public:
  virtual ~UniformSource() = default;
  // A value in [0, 1).
  virtual float uniform() = 0;
  // The next out.size() values, as as many calls of uniform give them.
  virtual void fill_uniform(std::span<float> out) {
    for (float& x : out) x = uniform();
  }
};

class RandomSource final : public UniformSource {
 public:
  explicit RandomSource(std::uint32_t seed) : engine_(seed) {}
  // Seeded from the time of day.
  static RandomSource from_clock();

  // Defined here so that the simulation, which holds the run's generator by its own type, draws without a
  // call through the interface.
  float uniform() override { return uniform_of(engine_()); }
  void fill_uniform(std::span<float> out) override { engine_.generate_uniform(out); }

 private:
  Mt19937 engine_;
};

}  // namespace pavu
