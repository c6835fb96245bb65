#include "predictor/scoring/place_rates.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "predictor/scoring/random_source.h"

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
