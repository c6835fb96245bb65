// Uniform 32-bit random numbers for the place-rate simulation, seeded once per run: from the clock, so
// runs started at different times differ, or from a seed the caller gives, so a run repeats exactly.
// Integer arithmetic only, so a seed gives the same numbers whatever the compiler, optimisation or
// processor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace pavu {

// SplitMix64 (Steele, Lea and Flood): spreads a small seed over the states of the generators below.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t operator()() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

// Lanes independent xoshiro128++ generators (Blackman and Vigna: 128 bits of state, 32-bit numbers),
// stepped together. Each word of the state is held for four lanes at a time in the compilers' vector
// type (GCC's and Clang's), so a step is a few vector operations whatever the optimisation level, each
// lane the same integer arithmetic as one generator alone.
template <std::size_t Lanes>
class Xoshiro128PlusPlusLanes {
 public:
  static_assert(Lanes % 4 == 0);
  using LaneState = std::array<std::uint32_t, 4>;

  // No lane may start from all zeros (it would stay there).
  explicit Xoshiro128PlusPlusLanes(const std::array<LaneState, Lanes>& states) {
    for (std::size_t k = 0; k < Lanes; ++k)
      for (std::size_t w = 0; w < 4; ++w) state_[w][k / 4][k % 4] = states[k][w];
  }

  // The next number of every lane, lane k's at out[k].
  void step(std::uint32_t* out) { steps(out, 1); }
  // The next `count` steps: step s at out[s × Lanes] to out[s × Lanes + Lanes − 1]. The state is worked
  // on in copies of its own, which stay in registers.
  void steps(std::uint32_t* out, std::size_t count) {
    FourWords s0[kGroups], s1[kGroups], s2[kGroups], s3[kGroups];
    for (std::size_t g = 0; g < kGroups; ++g) {
      s0[g] = state_[0][g];
      s1[g] = state_[1][g];
      s2[g] = state_[2][g];
      s3[g] = state_[3][g];
    }
    for (std::size_t step = 0; step < count; ++step, out += Lanes) {
#pragma GCC unroll 4
      for (std::size_t g = 0; g < kGroups; ++g) {
        const FourWords number = rotl(s0[g] + s3[g], 7) + s0[g];
        std::memcpy(out + 4 * g, &number, sizeof number);
        const FourWords t = s1[g] << 9;
        s2[g] ^= s0[g];
        s3[g] ^= s1[g];
        s1[g] ^= s2[g];
        s0[g] ^= s3[g];
        s2[g] ^= t;
        s3[g] = rotl(s3[g], 11);
      }
    }
    for (std::size_t g = 0; g < kGroups; ++g) {
      state_[0][g] = s0[g];
      state_[1][g] = s1[g];
      state_[2][g] = s2[g];
      state_[3][g] = s3[g];
    }
  }

 private:
  typedef std::uint32_t FourWords __attribute__((vector_size(16)));
  static constexpr std::size_t kGroups = Lanes / 4;
  static FourWords rotl(FourWords x, int k) { return (x << k) | (x >> (32 - k)); }

  FourWords state_[4][kGroups];  // word w of lane k at [w][k / 4][k % 4]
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

// The run's generator: eight xoshiro128++ lanes, lane k started from SplitMix64 numbers 2k and 2k + 1 of
// the seed (low word first). Its numbers are taken step by step, lane 0 to 7 within a step.
class RandomSource final : public UniformSource {
 public:
  static constexpr std::size_t kLanes = 8;
  using Lanes = Xoshiro128PlusPlusLanes<kLanes>;

  explicit RandomSource(std::uint32_t seed);
  // Seeded from the time of day.
  static RandomSource from_clock();

  // The lanes' starting states for a seed.
  static std::array<Lanes::LaneState, kLanes> lane_states(std::uint32_t seed);

  // Defined here so that the simulation, which holds the run's generator by its own type, draws without a
  // call through the interface.
  std::uint32_t next() override {
    if (next_ == kLanes) refill();
    return step_[next_++];
  }
  void fill(std::span<std::uint32_t> out) override;

 private:
  void refill() {
    lanes_.step(step_.data());
    next_ = 0;
  }

  Lanes lanes_;
  std::array<std::uint32_t, kLanes> step_{};  // the numbers of the last step, those from next_ on unused
  std::size_t next_ = kLanes;
};

}  // namespace pavu
