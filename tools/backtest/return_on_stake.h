// What the bets would have returned: 100 yen on ◎ to win; 100 yen on each of a race's four betting
// combinations as a quinella (its two runners first and second in either order); and with the chance
// model, 100 yen to win on every runner whose chance times its win odds is above 1 (a value bet).
// Win odds come from the horse records (an imported day's past-race blocks hold them), payouts from a
// payouts table where one is given; a race counts for a kind of bet only when every runner's result was
// found and what the bet pays is known.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "tools/backtest/payout_table.h"
#include "tools/backtest/result_index.h"
#include "tools/run/prediction_rows.h"

namespace pavu::backtest {

struct Stake {
  int races = 0;            // races that counted
  int bets = 0;             // of 100 yen each
  int hits = 0;
  long long returned = 0;   // yen
  void add(const Stake& other);
};

struct StakeTally {
  Stake top_to_win, quinellas, value_bets;
  void add(const StakeTally& other);
};

// The horse numbers (馬番) of a race's runners, runner i at index i - 1; a runner the horse record gives
// none is its runner number.
using HorseNumbers = std::vector<int>;

// Counts the bets of one predicted race with its runners' results (runner i at index i - 1), its horse
// numbers and its payouts (nullptr when the payouts table has none), into each tally.
void tally_stakes(std::span<StakeTally* const> tallies, const rows::PredictedRace& race,
                  std::span<const RunnerResult> results, const HorseNumbers& numbers, const RacePayouts* payouts);

// The horse numbers of every race of a day, race n at index n - 1, from its horse-record lines (bytes
// 3-4) as the race cards' runner counts divide them. Throws FileError when a file cannot be read.
std::vector<HorseNumbers> day_horse_numbers(const std::string& race_card_path, const std::string& horse_record_path,
                                            const std::string& course_name);

struct StakeGroup {
  std::string label;  // UTF-8: "all", "東京", "東京 芝" …
  StakeTally stakes;
};

// The return on stake as a plain-text table (UTF-8): per kind of bet and group the races, bets, hits,
// hit rate, stake, return and return in percent; "-" where no race counted. with_model: the value bets
// too.
std::string stake_table(std::span<const StakeGroup> groups, bool with_model);

}  // namespace pavu::backtest
