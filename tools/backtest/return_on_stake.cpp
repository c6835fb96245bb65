/*
 * Turns one predicted race and its runners' results into counts of bets, hits and yen, and prints
 * such counts as a text table. tally_stakes settles three kinds of bet into a tally of the race's
 * own, then adds that to the tallies the caller passes. Payouts are matched by horse number while
 * results and predictions go by runner number, so day_horse_numbers supplies the mapping between
 * them. stake_table formats the finished tallies and works out the rates and percentages only
 * then.
 */
#include "tools/backtest/return_on_stake.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <set>

#include "common/lenient_number.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "predictor/race/race_files.h"
#include "tools/sample/jra_layout.h"

namespace pavu::backtest {

namespace {

constexpr long kStake = 100;

bool complete(const rows::PredictedRace& race, std::span<const RunnerResult> results) {
  // The size check also guards the later look-ups of results by runner number minus 1.
  if (race.runner_count < 2 || static_cast<int>(results.size()) < race.runner_count) return false;
  // One runner not found or ambiguous drops the whole race, since the missing horse may have been
  // the winner; a runner that did not finish is a known result.
  for (int i = 0; i < race.runner_count; ++i)
    if (results[i].finding != Finding::finished && results[i].finding != Finding::did_not_finish) return false;
  return true;
}

// What 100 yen to win on the runner paid, when it won: the payouts table's, else its win odds; 0 when
// neither is known.
long win_return(int runner, std::span<const RunnerResult> results, const HorseNumbers& numbers, const RacePayouts* payouts) {
  if (payouts && !payouts->wins.empty()) {
    // In a dead heat the table can hold several winners, so the runner's own horse number picks
    // the payout.
    for (const auto& [number, yen] : payouts->wins)
      if (number == numbers[static_cast<std::size_t>(runner - 1)]) return yen;
    return 0;
  }
  // Odds are in tenths: 35 means 3.5 times, and 35 * 10 gives 350 yen for the 100 yen staked.
  return results[static_cast<std::size_t>(runner - 1)].win_odds * (kStake / 10);
}

// Whether 100 yen to win on the runner can be counted: the payouts table holds the race's winner, or
// the runner's win odds are known.
bool win_known(int runner, std::span<const RunnerResult> results, const RacePayouts* payouts) {
  return (payouts && !payouts->wins.empty()) || results[static_cast<std::size_t>(runner - 1)].win_odds > 0;
}

void bet_to_win(Stake& stake, int runner, std::span<const RunnerResult> results, const HorseNumbers& numbers,
                const RacePayouts* payouts) {
  ++stake.bets;
  const RunnerResult& result = results[static_cast<std::size_t>(runner - 1)];
  // Position 1 decides the hit, so in a dead heat each runner placed first counts as one.
  if (result.finding == Finding::finished && result.position == 1) {
    ++stake.hits;
    stake.returned += win_return(runner, results, numbers, payouts);
  }
}

std::string with_thousands(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where a multiple of three digits remains: 1234567 gets one before the 2 and one
    // before the 5, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

std::string padded_label(const std::string& utf8, std::size_t columns) {
  // A Japanese character takes two columns of the terminal.
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // UTF-8 continuation bytes add no width; a lead byte from 0xE0 up starts a character of three
    // or more bytes, counted as two columns. 東京 is six bytes but four columns, so it gets ten
    // spaces in a field of 14.
    if ((c & 0xC0) == 0x80) continue;
    width += c >= 0xE0 ? 2 : 1;
  }
  // A label that fills the field or overruns it still gets one space, which keeps it apart from
  // the first number.
  return utf8 + std::string(columns > width ? columns - width : 1, ' ');
}

std::string stake_line(const std::string& label, const Stake& stake) {
  char line[160];
  if (stake.races == 0) {
    std::snprintf(line, sizeof line, "%6s %6s %6s %9s %12s %12s %9s\n", "-", "-", "-", "-", "-", "-", "-");
  } else {
    const long long staked = static_cast<long long>(stake.bets) * kStake;
    // Races can count without a single bet, as with value bets, so both divisions are guarded
    // against zero.
    const double rate = stake.bets ? 100.0 * stake.hits / stake.bets : 0.0;
    const double percent = staked ? 100.0 * static_cast<double>(stake.returned) / static_cast<double>(staked) : 0.0;
    // Each percentage takes nine columns, seven for the number and two for the space and sign,
    // matching the %9s of the dashes above.
    std::snprintf(line, sizeof line, "%6d %6d %6d %7.1f %% %12s %12s %7.1f %%\n", stake.races, stake.bets, stake.hits, rate,
                  with_thousands(staked).c_str(), with_thousands(stake.returned).c_str(), percent);
  }
  return "  " + padded_label(label, 14) + line;
}

}  // namespace

void Stake::add(const Stake& other) {
  races += other.races;
  bets += other.bets;
  hits += other.hits;
  returned += other.returned;
}

void StakeTally::add(const StakeTally& other) {
  top_to_win.add(other.top_to_win);
  quinellas.add(other.quinellas);
  value_bets.add(other.value_bets);
}

void tally_stakes(std::span<StakeTally* const> tallies, const rows::PredictedRace& race,
                  std::span<const RunnerResult> results, const HorseNumbers& given_numbers, const RacePayouts* payouts) {
  if (!complete(race, results)) return;
  const int n = race.runner_count;
  HorseNumbers numbers = given_numbers;
  // Runners without a given number get 0 here, which the loop below replaces by the runner number.
  numbers.resize(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i)
    if (numbers[static_cast<std::size_t>(i)] <= 0) numbers[static_cast<std::size_t>(i)] = i + 1;
  StakeTally race_stakes;

  const int top = race.outcome.ranking.order[0];
  if (top >= 1 && top <= n && win_known(top, results, payouts)) {
    ++race_stakes.top_to_win.races;
    bet_to_win(race_stakes.top_to_win, top, results, numbers, payouts);
  }

  if (payouts && !payouts->quinellas.empty()) {
    ++race_stakes.quinellas.races;
    // Pairs are put in order before going into the set, so 3-7 and 7-3 make one bet, not two.
    std::set<std::pair<int, int>> pairs;
    for (const auto& pair : race.combinations)
      if (pair[0] >= 1 && pair[1] >= 1 && pair[0] <= n && pair[1] <= n && pair[0] != pair[1])
        pairs.insert({std::min(pair[0], pair[1]), std::max(pair[0], pair[1])});
    for (const auto& [a, b] : pairs) {
      ++race_stakes.quinellas.bets;
      // Pairs are ordered by runner number, but the payouts by horse number, so the order is taken
      // again after the mapping.
      const int first = std::min(numbers[static_cast<std::size_t>(a - 1)], numbers[static_cast<std::size_t>(b - 1)]);
      const int second = std::max(numbers[static_cast<std::size_t>(a - 1)], numbers[static_cast<std::size_t>(b - 1)]);
      for (const auto& [paid, yen] : payouts->quinellas)
        if (paid.first == first && paid.second == second) {
          ++race_stakes.quinellas.hits;
          race_stakes.quinellas.returned += yen;
          break;
        }
    }
  }

  if (race.chances) {
    bool any_odds = false;
    for (int i = 1; i <= n; ++i) {
      const int odds = results[static_cast<std::size_t>(i - 1)].win_odds;
      if (odds <= 0) continue;
      any_odds = true;
      // A chance of 0.25 at odds of 45 gives 0.25 * 45 / 10 = 1.125 and is bet on; a chance of 0.2
      // gives 0.9 and is not.
      if (race.chances->win[static_cast<std::size_t>(i - 1)] * odds / 10.0 > 1.0)
        bet_to_win(race_stakes.value_bets, i, results, numbers, payouts);
    }
    // The race counts once some runner's odds are known, even when no runner was worth a bet.
    if (any_odds) ++race_stakes.value_bets.races;
  }
  for (StakeTally* tally : tallies) tally->add(race_stakes);
}

std::vector<HorseNumbers> day_horse_numbers(const std::string& cards_path, const std::string& records_path,
                                            const std::string& course_name) {
  const RaceList races = read_race_list(cards_path, course_name);
  const FileContent records = read_file_content(records_path);
  const std::vector<std::string_view> lines = line_views(records.text());
  std::vector<HorseNumbers> numbers;
  // Runs on through the lines across races, so the records must follow the order of the race
  // cards.
  std::size_t at = 0;
  for (int count : races.runner_counts) {
    // Added before any line is read: when the lines run out, later races keep their index with an
    // empty list, and tally_stakes falls back to runner numbers.
    HorseNumbers& race = numbers.emplace_back();
    for (int i = 0; i < count && at < lines.size(); ++i, ++at) {
      const auto& field = sample::horse_record::kHorseNumber;
      race.push_back(static_cast<int>(read_number(cut_bytes(lines[at], field.pos, field.width))));
    }
  }
  return numbers;
}

std::string stake_table(std::span<const StakeGroup> groups, bool with_model) {
  std::string text = "Return on stake, 100 yen a bet (races counted, bets, hits, hit rate, stake, return, return %):\n";
  const std::string heading = "  " + padded_label("", 14) + "  races   bets   hits  hit rate        stake       return  return %\n";
  // The member pointer selects the kind of bet, so one loop prints every section with the groups
  // in the same order.
  auto section = [&](const char* title, Stake StakeTally::*kind) {
    text += title;
    text += heading;
    for (const StakeGroup& group : groups) text += stake_line(group.label, group.stakes.*kind);
  };
  section("◎ to win:\n", &StakeTally::top_to_win);
  section("The four betting combinations as quinellas (with --payouts):\n", &StakeTally::quinellas);
  if (with_model) section("Value bets to win, every runner whose model chance times its odds is above 1:\n", &StakeTally::value_bets);
  return text;
}

}  // namespace pavu::backtest
