// The return on stake of a race worked out by hand: ◎ to win, the four combinations as quinellas and
// the value bets, paid from a payouts table by horse number, or from the win odds of the records.
#include "tools/backtest/return_on_stake.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/sjis.h"
#include "tests/support/fixed_line.h"

namespace pavu::backtest {
namespace {

// Four runners; horse number 2 was scratched, so runners 1 to 4 carry horse numbers 1, 3, 4 and 5.
// ◎ is runner 2, which won at 3.4; runner 3 was second.
rows::PredictedRace race() {
  rows::PredictedRace r;
  r.number = 11;
  r.runner_count = 4;
  r.outcome.ranking.order = {2, 3, 1, 4};
  r.combinations = {{{1, 2}, {2, 3}, {2, 4}, {1, 3}}};
  return r;
}
const std::vector<RunnerResult> kResults = {
    {Finding::finished, 4, 150}, {Finding::finished, 1, 34}, {Finding::finished, 2, 20}, {Finding::did_not_finish, 0, 80}};
const HorseNumbers kNumbers = {1, 3, 4, 5};

StakeTally tally(const rows::PredictedRace& r, const std::vector<RunnerResult>& results, const RacePayouts* payouts) {
  StakeTally t;
  StakeTally* const tallies[] = {&t};
  tally_stakes(tallies, r, results, kNumbers, payouts);
  return t;
}

TEST(ReturnOnStake, PaysByHorseNumberFromThePayoutsOrElseFromTheOdds) {
  RacePayouts payouts;
  payouts.wins = {{3, 350}};          // the table's own figure wins over the odds' 340
  payouts.quinellas = {{{3, 4}, 1230}};  // runners 2 and 3
  StakeTally paid = tally(race(), kResults, &payouts);
  EXPECT_EQ(paid.top_to_win.bets, 1);
  EXPECT_EQ(paid.top_to_win.hits, 1);
  EXPECT_EQ(paid.top_to_win.returned, 350);
  EXPECT_EQ(paid.quinellas.races, 1);
  EXPECT_EQ(paid.quinellas.bets, 4);
  EXPECT_EQ(paid.quinellas.hits, 1);
  EXPECT_EQ(paid.quinellas.returned, 1230);

  StakeTally odds_only = tally(race(), kResults, nullptr);
  EXPECT_EQ(odds_only.top_to_win.returned, 340);
  EXPECT_EQ(odds_only.quinellas.races, 0) << "no quinella is bet without payouts";

  // ◎ lost: the stake counts, nothing comes back.
  rows::PredictedRace other = race();
  other.outcome.ranking.order = {1, 2, 3, 4};
  StakeTally lost = tally(other, kResults, nullptr);
  EXPECT_EQ(lost.top_to_win.bets, 1);
  EXPECT_EQ(lost.top_to_win.hits, 0);
  EXPECT_EQ(lost.top_to_win.returned, 0);
}

TEST(ReturnOnStake, ValueBetsAreTheRunnersWhoseChanceTimesOddsIsAboveOne) {
  rows::PredictedRace r = race();
  r.chances = model::RaceChances{};
  r.chances->win = {0.1, 0.4, 0.3, 0.2};  // × 15.0, 3.4, 2.0, 8.0 = 1.5, 1.36, 0.6, 1.6
  StakeTally t = tally(r, kResults, nullptr);
  EXPECT_EQ(t.value_bets.bets, 3);
  EXPECT_EQ(t.value_bets.hits, 1);
  EXPECT_EQ(t.value_bets.returned, 340);
}

TEST(ReturnOnStake, ARaceWithoutEveryResultOrWithoutOddsDoesNotCount) {
  std::vector<RunnerResult> missing = kResults;
  missing[3].finding = Finding::not_found;
  StakeTally t = tally(race(), missing, nullptr);
  EXPECT_EQ(t.top_to_win.races, 0);
  std::vector<RunnerResult> no_odds = kResults;
  no_odds[1].win_odds = 0;
  EXPECT_EQ(tally(race(), no_odds, nullptr).top_to_win.races, 0);

  // No race counted prints "-", not a rate of 0.
  const StakeGroup groups[] = {{"all", StakeTally{}}};
  const std::string table = stake_table(groups, false);
  const std::size_t at = table.find("  all ");
  ASSERT_NE(at, std::string::npos) << table;
  const std::string line = table.substr(at, table.find('\n', at) - at);
  EXPECT_EQ(line.find_first_of("0123456789%"), std::string::npos) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '-'), 7) << line;
}

TEST(ReturnOnStake, TheResultIndexFindsTheWinOddsBesideTheFinishingPosition) {
  // A later day's record of a horse whose block 1 is its race at 中山 on 24-01-06, won at 3.4.
  const std::string name = sjis("アカイイト　　　　");
  const std::string line = test::FixedLine()
                               .put(10, name)
                               .put(638, "0624")
                               .put(648, "0106")
                               .put(655, "12")
                               .put(659, "24")
                               .put(669, "2 3")
                               .put(713, " 1")
                               .put(717, "0")
                               .put(718, "1125")
                               .put(722, "560")
                               .put(725, "00034")
                               .put(758, " 2")
                               .str(773);
  ResultIndex index;
  const DayKey day = *day_key_of_code("2401066");
  index.want_day(day);
  index.add_line(line);
  const RunnerResult found = index.find(name, day);
  EXPECT_EQ(found.finding, Finding::finished);
  EXPECT_EQ(found.position, 1);
  EXPECT_EQ(found.win_odds, 34);
}

TEST(PayoutTable, ReadsWinsAndQuinellasByRaceAndNamesABadRow) {
  const std::string table = sjis(
      "日付,競馬場,R,券種,組番,払戻\n"
      "2024/01/06,中山,11,単勝,3,350\n"
      "2024/01/06,中山,11,馬連,4-3,\"1,230\"\n"
      "2024/01/06,中山,11,ワイド,3-4,400\n");
  PayoutTable payouts = PayoutTable::read_bytes(table, "p.csv");
  const RacePayouts* race = payouts.find(20240106, 6, 11);
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race->wins, (std::vector<std::pair<int, long>>{{3, 350}}));
  ASSERT_EQ(race->quinellas.size(), 1u);
  EXPECT_EQ(race->quinellas[0].first, std::make_pair(3, 4));
  EXPECT_EQ(race->quinellas[0].second, 1230);
  EXPECT_EQ(payouts.find(20240106, 6, 10), nullptr);

  const std::string by_id = sjis("日付,レースID,券種,組番,払戻\n2024/12/22,202406050811,単勝,7,1520\n");
  EXPECT_NE(PayoutTable::read_bytes(by_id, "p.csv").find(20241222, 6, 11), nullptr);

  try {
    PayoutTable::read_bytes(sjis("日付,競馬場,R,券種,組番,払戻\n2024/01/06,中山,11,馬連,3,350\n"), "p.csv");
    FAIL() << "a quinella of one horse is refused";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "p.csv:2: 組番: \"3\" is no pair of horse numbers (3-7)");
  }
}

}  // namespace
}  // namespace pavu::backtest
