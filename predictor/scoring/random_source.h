// Uniform 32-bit random numbers for the place-rate simulation, seeded once per run: from the clock, so
// runs started at different times differ, or from a seed the caller gives, so a run repeats exactly.
// Integer arithmetic only, so a seed gives the same numbers whatever the compiler, optimisation or
// processor.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/splitmix64.h"

namespace pavu {

// xoshiro128++ (Blackman and Vigna): 128 bits of state, 32-bit numbers.
class Xoshiro128PlusPlus {
 public:
  using State = std::array<std::uint32_t, 4>;
  // The state must not be all zeros (it would stay there).
  explicit Xoshiro128PlusPlus(const State& state) : s_(state) {}

  std::uint32_t operator()() {
    const std::uint32_t number = rotl(s_[0] + s_[3], 7) + s_[0];
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return number;
  }

 private:
  static std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
  State s_;
};

// Where the simulation takes its numbers from; tests put a scripted sequence behind it.
class UniformSource {
 public:
  virtual ~UniformSource() = default;
  // A number uniform over all 32-bit values.
  virtual std::uint32_t next() = 0;
  // The next out.size() numbers, as as many calls of next give them.
  virtual void fill(std::span<std::uint32_t> out) {
    for (std::uint32_t& x : out) x = next();
  }
};

// The run's generator: xoshiro128++ started from SplitMix64 numbers 1 and 2 of the seed (low word first).
class RandomSource final : public UniformSource {
 public:
  explicit RandomSource(std::uint64_t seed) : generator_(state_of_seed(seed)) {}
  // Seeded from the time of day, in nanoseconds.
  static RandomSource from_clock();
  // The stream of one meeting day under a run's seed: each day its own, whatever other days the
  // command runs, so a day's rates are the same alone, among all days and in a backtest, and days
  // with equal fields do not draw the same factors.
  static RandomSource for_day(std::uint32_t seed, std::string_view meeting_code);

  static Xoshiro128PlusPlus::State state_of_seed(std::uint64_t seed);
  // The seed of a meeting day's stream: the run's seed and the code's bytes, mixed in by SplitMix64.
  static std::uint64_t day_seed(std::uint32_t seed, std::string_view meeting_code);

  // Defined here so that the simulation, which holds the run's generator by its own type, draws without a
  // call through the interface.
  std::uint32_t next() override { return generator_(); }
  void fill(std::span<std::uint32_t> out) override {
    for (std::uint32_t& x : out) x = generator_();
  }

 private:
  Xoshiro128PlusPlus generator_;
};

}  // namespace pavu
