#include "predictor/scoring/place_rates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "predictor/scoring/random_source.h"
#include "predictor/scoring/ranking.h"

namespace pavu {
namespace {

// Hands out the given numbers in order, then keeps repeating the last one.
class ScriptedSource : public UniformSource {
 public:
  explicit ScriptedSource(std::vector<std::uint32_t> draws) : draws_(draws.begin(), draws.end()) {}
  std::uint32_t next() override {
    std::uint32_t x = draws_.front();
    if (draws_.size() > 1) draws_.pop_front();
    return x;
  }

 private:
  std::deque<std::uint32_t> draws_;
};

constexpr float kStep = 0x1p-23f;  // the spacing of the trial factors

TEST(TrialFactor, ExtremeNumbersStayInsideTheRange) {
  const float lowest = trial_factor(0u), highest = trial_factor(0xffffffffu);
  EXPECT_EQ(lowest, 6710887 * kStep);
  EXPECT_GT(static_cast<double>(lowest), 0.8);
  EXPECT_LT(static_cast<double>(lowest) - kStep, 0.8);
  EXPECT_EQ(highest, std::nextafter(1.2f, 0.0f));
  EXPECT_LT(static_cast<double>(highest), 1.2);
  EXPECT_GT(static_cast<double>(highest) + kStep, 1.2);
  for (std::uint32_t bits : {0u, 1u, 1279u, 1280u, 0x7fffffffu, 0x80000000u, 0xfffffaffu, 0xfffffffeu}) {
    const float factor = trial_factor(bits);
    EXPECT_GE(factor, lowest) << bits;
    EXPECT_LE(factor, highest) << bits;
  }
}

TEST(TrialFactor, EveryStepOfTheRangeIsTakenInOrder) {
  // Numbers 1280 apart (a step takes 1280 or 1281): the factors climb by 0 or one step at a time and pass
  // every multiple of 2^-23 from the lowest to the highest.
  float last = trial_factor(0u);
  std::uint64_t factors = 1;
  for (std::uint64_t bits = 1280; bits <= 0xffffffffu; bits += 1280) {
    const float factor = trial_factor(static_cast<std::uint32_t>(bits));
    const float rise = factor - last;
    ASSERT_TRUE(rise == 0.0f || rise == kStep) << bits;
    factors += rise == kStep;
    last = factor;
  }
  EXPECT_EQ(last, trial_factor(0xffffffffu));
  EXPECT_EQ(factors, 3355443u);
}

TEST(RandomSource, GivesTheReferenceNumbersOfXoshiro128PlusPlus) {
  // The first numbers of xoshiro128++ from the state 1, 2, 3, 4, as its authors' code gives them.
  Xoshiro128PlusPlus generator({1, 2, 3, 4});
  for (std::uint32_t number : {641u, 1573767u, 3222811527u, 3517856514u, 836907274u, 4247214768u, 3867114732u,
                               1355841295u, 495546011u, 621204420u})
    EXPECT_EQ(generator(), number);
}

TEST(RandomSource, SeedIsSpreadBySplitMix64) {
  // The first numbers of SplitMix64 from 1234567, as its authors' code gives them.
  SplitMix64 spread(1234567);
  for (std::uint64_t number : {6457827717110365317u, 3203168211198807973u, 9817491932198370423u,
                               4593380528125082431u, 16408922859458223821u})
    EXPECT_EQ(spread(), number);
  // The run's numbers are those of xoshiro128++ from SplitMix64's first two numbers, low word first.
  Xoshiro128PlusPlus expected({static_cast<std::uint32_t>(6457827717110365317u),
                               static_cast<std::uint32_t>(6457827717110365317u >> 32),
                               static_cast<std::uint32_t>(3203168211198807973u),
                               static_cast<std::uint32_t>(3203168211198807973u >> 32)});
  RandomSource random(1234567), runs(1234567);
  std::vector<std::uint32_t> run(37);
  runs.fill(run);
  for (std::uint32_t number : run) {
    const std::uint32_t want = expected();
    ASSERT_EQ(random.next(), want);
    ASSERT_EQ(number, want);
  }
}

TEST(RandomSource, SourcesSeededFromTheClockAMomentApartDiffer) {
  // Two runs started a millisecond apart (and the clock ticks in nanoseconds) draw differently.
  RandomSource first = RandomSource::from_clock();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  RandomSource second = RandomSource::from_clock();
  bool differ = false;
  for (int i = 0; i < 4; ++i) differ |= first.next() != second.next();
  EXPECT_TRUE(differ);
}

TEST(RandomSource, EachMeetingDayDrawsAStreamOfItsOwnUnderASeed) {
  // Days of one seed, a day under another seed, and a code differing in one byte only: all apart.
  const std::pair<std::uint32_t, std::string_view> days[] = {
      {1, "9612155"}, {1, "9612156"}, {1, "9612145"}, {1, "9712155"}, {2, "9612155"}, {0, "9612155"}};
  std::vector<std::vector<std::uint32_t>> firsts;
  for (const auto& [seed, code] : days) {
    RandomSource a = RandomSource::for_day(seed, code), b = RandomSource::for_day(seed, code);
    std::vector<std::uint32_t>& numbers = firsts.emplace_back();
    for (int i = 0; i < 8; ++i) {
      numbers.push_back(a.next());
      ASSERT_EQ(numbers.back(), b.next()) << code;
    }
  }
  for (std::size_t i = 0; i < firsts.size(); ++i)
    for (std::size_t j = i + 1; j < firsts.size(); ++j)
      EXPECT_NE(firsts[i], firsts[j]) << days[i].second << " seed " << days[i].first << " and " << days[j].second
                                      << " seed " << days[j].first;
}

TEST(RandomSource, FactorsAreUniformAndRepeatableBySeed) {
  RandomSource a(1234), b(1234), c(99);
  bool differs = false;
  constexpr int kDraws = 400000, kBins = 40;  // bins of 0.01
  std::array<int, kBins> bins{};
  for (int i = 0; i < kDraws; ++i) {
    const std::uint32_t x = a.next();
    EXPECT_EQ(x, b.next());
    if (x != c.next()) differs = true;
    const double factor = trial_factor(x);
    ++bins[static_cast<std::size_t>((factor - 0.8) * 100.0)];
  }
  EXPECT_TRUE(differs);
  // Chi-square of 39 degrees of freedom: above 80 once in about 10,000 seeds.
  double chi_square = 0;
  for (int count : bins) {
    const double expected = static_cast<double>(kDraws) / kBins;
    chi_square += (count - expected) * (count - expected) / expected;
  }
  EXPECT_LT(chi_square, 80.0);
}

TEST(PlaceRates, CountsBelowEightOfSeventyEightShowAsZero) {
  // Two equal runners: number 0 gives the lowest factor, 2^32 - 1 the highest. Runner 2 wins the trials
  // in which it draws the highest against runner 1's lowest.
  constexpr std::uint32_t kLowest = 0, kHighest = 0xffffffffu;
  for (int wins : {7, 8}) {
    std::vector<std::uint32_t> draws;
    for (int trial = 0; trial < kTrials; ++trial) {
      bool second_wins = trial < wins;
      draws.push_back(second_wins ? kLowest : kHighest);
      draws.push_back(second_wins ? kHighest : kLowest);
    }
    ScriptedSource source(draws);
    PlaceRates rates = simulate_place_rates(std::vector<float>{50, 50}, source);
    float expected = wins < 8 ? 0.0f : static_cast<float>(wins) / 78.0f;
    EXPECT_EQ(rates[1][0], expected) << wins;
    EXPECT_EQ(rates[0][0], static_cast<float>(78 - wins) / 78.0f);
    EXPECT_EQ(rates[0][1], expected);
    EXPECT_EQ(rates[0][2], 0.0f);
  }
}

TEST(PlaceRates, RatesOfAFullField) {
  std::vector<float> scores;
  for (int i = 0; i < 18; ++i) scores.push_back(50.0f + static_cast<float>(i % 5));
  RandomSource random(42);
  PlaceRates rates = simulate_place_rates(scores, random);
  for (int place = 0; place < kCountedPlaces; ++place) {
    float sum = 0;
    for (std::size_t r = 0; r < scores.size(); ++r) {
      float rate = rates[r][place];
      EXPECT_TRUE(rate == 0.0f || rate >= 8.0f / 78.0f) << rate;
      sum += rate;
    }
    EXPECT_LE(sum, 1.0f + 1e-6f);
  }
  for (std::size_t r = scores.size(); r < kMaxRunners; ++r) EXPECT_EQ(rates[r][0], 0.0f);
}

TEST(PlaceRates, ClearlyBestRunnerAlwaysWins) {
  // 75.1 is more than 1.5 times 50: its lowest trial score beats the others' highest.
  const std::vector<float> scores = {50, 49, 75.1f, 50, 48, 47};
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    RandomSource random(seed);
    PlaceRates rates = simulate_place_rates(scores, random);
    EXPECT_EQ(rates[2][0], 1.0f);
    for (int place = 1; place < kCountedPlaces; ++place) EXPECT_EQ(rates[2][place], 0.0f);
    for (std::size_t r : {0u, 1u, 3u, 4u, 5u}) EXPECT_EQ(rates[r][0], 0.0f);
  }
}

TEST(PlaceRates, TrialsWithoutTiesAreSettledByCountingInFieldsOfEverySize) {
  // Distinct scores: every trial's counted places have one runner each, whatever the field's size, so
  // none needs the exchange procedure; equal factors on equal scores (a constant number) tie them all.
  for (std::size_t n = 4; n <= static_cast<std::size_t>(kMaxRunners); ++n) {
    std::vector<float> scores;
    for (std::size_t i = 0; i < n; ++i) scores.push_back(40.0f + 1.5f * static_cast<float>((i * 7) % n));
    RandomSource random(n);
    TrialWays ways;
    simulate_place_rates(scores, random, &ways);
    EXPECT_EQ(ways.by_counting, kTrials) << n << " runners";
    EXPECT_EQ(ways.by_exchange, 0) << n << " runners";

    ScriptedSource same({0x40000000u});
    TrialWays tied;
    simulate_place_rates(std::vector<float>(n, 50.0f), same, &tied);
    EXPECT_EQ(tied.by_exchange, kTrials) << n << " runners";
  }
}

// Hands out the given numbers over and over.
class CyclingSource : public UniformSource {
 public:
  explicit CyclingSource(std::vector<std::uint32_t> draws) : draws_(std::move(draws)) {}
  std::uint32_t next() override { return draws_[next_++ % draws_.size()]; }

 private:
  std::vector<std::uint32_t> draws_;
  std::size_t next_ = 0;
};

// The rates of the 78 trials of scores as the plain exchange procedure places the runners, with the
// factors of reference's numbers, against those of the simulation with the same numbers from simulated.
template <typename Source>
void expect_places_of_exchange_procedure(const std::vector<float>& scores, Source& reference, Source& simulated) {
  const std::size_t n = scores.size();
  std::array<std::array<int, kCountedPlaces>, kMaxRunners> counts{};
  for (int trial = 0; trial < kTrials; ++trial) {
    std::vector<float> trial_scores(n);
    std::vector<int> order(n);
    for (std::size_t r = 0; r < n; ++r) {
      trial_scores[r] = scores[r] * trial_factor(reference.next());
      order[r] = static_cast<int>(r);
    }
    exchange_sort(trial_scores, order);
    for (std::size_t place = 0; place < std::min<std::size_t>(n, kCountedPlaces); ++place)
      ++counts[static_cast<std::size_t>(order[place])][place];
  }
  const PlaceRates rates = simulate_place_rates(scores, simulated);
  for (std::size_t r = 0; r < kMaxRunners; ++r) {
    for (std::size_t place = 0; place < kCountedPlaces; ++place) {
      const int count = counts[r][place];
      const float expected = count < 8 ? 0.0f : static_cast<float>(count) / 78.0f;
      ASSERT_EQ(rates[r][place], expected) << "field of " << n << ", runner " << r + 1 << ", place " << place + 1;
    }
  }
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN(), kInfinity = std::numeric_limits<float>::infinity();

// The simulation settles most trials by counting; the places must be those the exchange procedure gives,
// also when runners have equal trial scores (equal scores and equal factors, or a score of 0).
TEST(PlaceRates, PlacesAreThoseOfTheExchangeProcedureTiesIncluded) {
  const std::vector<std::vector<float>> fields = {
      {50, 50, 50, 40, 40, 40, 30},
      {0, 0, 0, 0, 0, 0, 0, 0},
      {60, 0, 0, 60, 0, 0, 45},
      {50, 50, 50, 50, 50},
      {30, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40},
      {55, 50, 45},
      // Scores that are not numbers, infinite or of both zeros, where comparing is not ordering.
      {kNaN, 50, 40, 60, 45, 55},
      {50, 40, kNaN, 30, kNaN, 20, 45, 35},
      {kInfinity, kInfinity, 50, 40, 30, 20},
      {0.0f, -0.0f, 10, -0.0f, 0.0f, -10, 5},
  };
  // Cycles with repeated numbers and with different numbers of the same factor (0 and 1000).
  const std::vector<std::vector<std::uint32_t>> draw_cycles = {
      {0u, 0x20000000u, 0xe0000000u, 0x80000000u, 0xd0000000u, 0x20000000u, 0u},
      {0x1000u, 0x1000u, 0x50000000u, 0xf0000000u},
      {0x0c000000u, 0xf4000000u, 0x0c000000u, 0x60000000u, 0xf4000000u, 0u, 1000u, 0x20000000u, 0x20000000u},
  };
  for (const std::vector<float>& scores : fields) {
    for (const std::vector<std::uint32_t>& cycle : draw_cycles) {
      CyclingSource reference(cycle), simulated(cycle);
      expect_places_of_exchange_procedure(scores, reference, simulated);
    }
  }
}

TEST(PlaceRates, PlacesAreThoseOfTheExchangeProcedureInFieldsOfEverySize) {
  // Fields of 1 to 18 runners of few distinct scores (ties of score 0 in almost every trial, of others
  // now and then), with the run's generator.
  const float kinds[] = {0, 40, 41, 50, 60, -5, kNaN};
  std::uint32_t seed = 1;
  for (std::size_t n = 1; n <= static_cast<std::size_t>(kMaxRunners); ++n) {
    for (int field = 0; field < 20; ++field, ++seed) {
      RandomSource pick(seed + 1000), reference(seed), simulated(seed);
      std::vector<float> scores(n);
      // Not a number only in every fifth field.
      for (float& score : scores) score = kinds[pick.next() % (field % 5 == 0 ? 7u : 6u)];
      expect_places_of_exchange_procedure(scores, reference, simulated);
    }
  }
}

TEST(PlaceRates, FourEqualRunnersShareTheirFourPlacesAndHaveNoFifth) {
  for (std::uint32_t seed : {7u, 8u, 9u}) {
    RandomSource random(seed);
    PlaceRates rates = simulate_place_rates(std::vector<float>{50, 50, 50, 50}, random);
    // Each runner takes each place in about a quarter of the trials (8 or more of them here), so no rate
    // falls to 0 and every place's rates add up to 1.
    for (std::size_t place = 0; place < 4; ++place) {
      float sum = 0;
      for (std::size_t r = 0; r < 4; ++r) {
        EXPECT_NEAR(rates[r][place], 0.25f, 0.15f) << "seed " << seed << ", runner " << r + 1;
        sum += rates[r][place];
      }
      EXPECT_NEAR(sum, 1.0f, 1e-6f) << "seed " << seed << ", place " << place + 1;
    }
    // Equal scores get different trial scores, so their rates are close but not the same.
    EXPECT_FALSE(rates[0][0] == rates[1][0] && rates[1][0] == rates[2][0] && rates[2][0] == rates[3][0]);
    for (std::size_t r = 0; r < 4; ++r) EXPECT_EQ(rates[r][4], 0.0f);
  }
}

}  // namespace
}  // namespace pavu
