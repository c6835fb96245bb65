/*
 * Expands a 64-bit seed, either a clock reading or a run seed hashed with a meeting code, into the
 * generator's four starting words.
 */
#include "predictor/scoring/random_source.h"

#include <chrono>

namespace pavu {

Xoshiro128PlusPlus::State RandomSource::state_of_seed(std::uint64_t seed) {
  // SplitMix64 never gives the same number twice in a row, so the state is never all zeros.
  SplitMix64 spread(seed);
  // Declarators initialise left to right, so low is surely the first number drawn.
  const std::uint64_t low = spread(), high = spread();
  return {static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(low >> 32), static_cast<std::uint32_t>(high),
          static_cast<std::uint32_t>(high >> 32)};
}

std::uint64_t RandomSource::day_seed(std::uint32_t seed, std::string_view meeting_code) {
  std::uint64_t mixed = SplitMix64(seed)();
  // Chained, so byte order matters; the cast stops a signed char from sign-extending: 0x82 enters
  // as 0x82, not 0xFFFFFFFFFFFFFF82.
  for (char c : meeting_code) mixed = SplitMix64(mixed ^ static_cast<unsigned char>(c))();
  return mixed;
}

RandomSource RandomSource::for_day(std::uint32_t seed, std::string_view meeting_code) {
  return RandomSource(day_seed(seed, meeting_code));
}

RandomSource RandomSource::from_clock() {
  const auto ticks = std::chrono::system_clock::now().time_since_epoch();
  return RandomSource(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(ticks).count()));
}

}  // namespace pavu
