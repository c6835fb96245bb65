// SplitMix64 (Steele, Lea and Flood): a 64-bit counter stepped by a fixed odd number, each step mixed
// into a number whose bits all depend on every bit of the counter. It spreads small seeds over the
// states of other generators, derives seeds from a seed and an index, and hashes keys of the backtest's
// result index. Integer arithmetic only, so the same on every compiler and processor.
#pragma once

#include <cstdint>

namespace pavu {

inline constexpr std::uint64_t kSplitMix64Step = 0x9e3779b97f4a7c15u;

// The mixing step alone: a bijection of 64-bit words.
constexpr std::uint64_t splitmix64_mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

class SplitMix64 {
 public:
  explicit constexpr SplitMix64(std::uint64_t seed) : state_(seed) {}
  constexpr std::uint64_t operator()() { return splitmix64_mix(state_ += kSplitMix64Step); }

 private:
  std::uint64_t state_;
};

}  // namespace pavu
