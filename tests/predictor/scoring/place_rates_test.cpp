#include "predictor/scoring/place_rates.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "predictor/scoring/random_source.h"
#include "predictor/scoring/ranking.h"

namespace pavu {
namespace {

// Hands out the given draws in order, then keeps repeating the last one.
class ScriptedSource : public UniformSource {
 public:
  explicit ScriptedSource(std::vector<float> draws) : draws_(draws.begin(), draws.end()) {}
  float uniform() override {
    ++used_;
    float x = draws_.front();
    if (draws_.size() > 1) draws_.pop_front();
    return x;
  }
  int used() const { return used_; }

 private:
  std::deque<float> draws_;
  int used_ = 0;
};

TEST(TrialFactor, LowDrawsAddOneMiddleDrawsAreDrawnAgain) {
  struct Case {
    std::vector<float> draws;
    float factor;
    int used;
  };
  const Case cases[] = {
      {{0.0f}, 1.0f, 1},
      {{0.1f}, 1.1f, 1},
      {{0.19999999f}, 1.0f + 0.19999999f, 1},
      {{0.8f}, 0.8f, 1},
      {{0.99999994f}, 0.99999994f, 1},
      {{0.2f, 0.5f, 0.79999995f, 0.9f}, 0.9f, 4},
  };
  for (const Case& c : cases) {
    ScriptedSource source(c.draws);
    EXPECT_EQ(trial_factor(source), c.factor);
    EXPECT_EQ(source.used(), c.used);
  }
}

TEST(RandomSource, GeneratorGivesTheNumbersOfStdMt19937) {
  Mt19937 check;
  check.discard(9999);
  EXPECT_EQ(check(), 4123659995u);  // the 10000th number from the default seed, as the standard gives it
  for (std::uint32_t seed : {0u, 1u, 4u, 7u, 1996u, 123456u, 0xffffffffu}) {
    Mt19937 engine(seed);
    std::mt19937 standard(seed);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(engine(), standard()) << "seed " << seed << " draw " << i;
  }
}

TEST(RandomSource, RunsOfDrawsAreTheSingleDraws) {
  // Runs that end on, cross and span the generator's refills of its state.
  RandomSource single(2024), runs(2024);
  for (std::size_t length : {1u, 622u, 1u, 1u, 624u, 1000u, 0u, 3u, 2000u}) {
    std::vector<float> run(length);
    runs.fill_uniform(run);
    for (std::size_t i = 0; i < length; ++i) ASSERT_EQ(run[i], single.uniform()) << length << " " << i;
  }
}

TEST(RandomSource, UniformBelowOneAndRepeatableBySeed) {
  RandomSource a(1234), b(1234), c(99);
  bool differs = false;
  double sum = 0;
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    float x = a.uniform();
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
    EXPECT_EQ(x, b.uniform());
    if (x != c.uniform()) differs = true;
    sum += x;
  }
  EXPECT_TRUE(differs);
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
}

TEST(PlaceRates, CountsBelowEightOfSeventyEightShowAsZero) {
  // Two equal runners: a draw of 0.1 gives factor 1.1, a draw of 0.9 factor 0.9. Runner 2 wins the
  // trials in which it draws 1.1 against runner 1's 0.9.
  for (int wins : {7, 8}) {
    std::vector<float> draws;
    for (int trial = 0; trial < kTrials; ++trial) {
      bool second_wins = trial < wins;
      draws.push_back(second_wins ? 0.9f : 0.1f);
      draws.push_back(second_wins ? 0.1f : 0.9f);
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

// Hands out the given draws over and over.
class CyclingSource : public UniformSource {
 public:
  explicit CyclingSource(std::vector<float> draws) : draws_(std::move(draws)) {}
  float uniform() override { return draws_[next_++ % draws_.size()]; }

 private:
  std::vector<float> draws_;
  std::size_t next_ = 0;
};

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
  };
  const std::vector<std::vector<float>> draw_cycles = {
      {0.0f, 0.1f, 0.9f, 0.5f, 0.85f, 0.1f, 0.0f},
      {0.1f, 0.1f, 0.3f, 0.9f},
      {0.05f, 0.95f, 0.05f, 0.4f, 0.95f, 0.8f, 0.19f, 0.1f, 0.1f},
  };
  for (const std::vector<float>& scores : fields) {
    for (const std::vector<float>& cycle : draw_cycles) {
      CyclingSource reference_draws(cycle), simulated_draws(cycle);
      const std::size_t n = scores.size();
      std::array<std::array<int, kCountedPlaces>, kMaxRunners> counts{};
      for (int trial = 0; trial < kTrials; ++trial) {
        std::vector<float> trial_scores(n);
        std::vector<int> order(n);
        for (std::size_t r = 0; r < n; ++r) {
          trial_scores[r] = scores[r] * trial_factor(reference_draws);
          order[r] = static_cast<int>(r);
        }
        exchange_sort(trial_scores, order);
        for (std::size_t place = 0; place < std::min<std::size_t>(n, kCountedPlaces); ++place)
          ++counts[static_cast<std::size_t>(order[place])][place];
      }
      const PlaceRates rates = simulate_place_rates(scores, simulated_draws);
      for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t place = 0; place < kCountedPlaces; ++place) {
          const int count = counts[r][place];
          const float expected = count < 8 ? 0.0f : static_cast<float>(count) / 78.0f;
          EXPECT_EQ(rates[r][place], expected) << "field of " << n << ", runner " << r + 1 << ", place " << place + 1;
        }
      }
    }
  }
}

TEST(PlaceRates, FourRunnersHaveNoFifthPlace) {
  RandomSource random(7);
  PlaceRates rates = simulate_place_rates(std::vector<float>{50, 50, 50, 50}, random);
  float fourth = 0;
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(rates[r][4], 0.0f);
    fourth += rates[r][3];
  }
  // Equal scores get different trial scores, so every place is shared out.
  EXPECT_GT(fourth, 0.5f);
}

}  // namespace
}  // namespace pavu
