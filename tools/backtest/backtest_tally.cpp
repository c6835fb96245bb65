#include "tools/backtest/backtest_tally.h"

#include <algorithm>
#include <set>
#include <utility>

#include "predictor/scoring/ranking.h"

namespace pavu::backtest {

namespace {

// The first rank of each mark kind.
constexpr std::array<int, kMarkKinds> kFirstRankOfKind = {1, 2, 3, 4, 6, 7};

}  // namespace

int mark_kind(int rank) {
  // The kinds follow the predictor's own marks, so that a change there shows here.
  const std::string& mark = prediction_mark(rank);
  for (int kind = 0; kind < kMarkKinds; ++kind)
    if (mark == mark_of_kind(kind)) return kind;
  return kMarkKinds - 1;
}

const std::string& mark_of_kind(int kind) { return prediction_mark(kFirstRankOfKind[static_cast<std::size_t>(kind)]); }

int rate_band(float rate) {
  if (!(rate > 0)) return 0;
  return std::clamp(static_cast<int>(static_cast<double>(rate) * 10.0), 1, kRateBands - 1);
}

std::string rate_band_label(int band) {
  if (band == 0) return "0%";
  if (band == kRateBands - 1) return std::to_string(band * 10) + "-100%";
  return std::to_string(band * 10) + "-" + std::to_string(band * 10 + 9) + "%";
}

double share(double count, double whole) { return whole > 0 ? count / whole : 0.0; }

void Tally::add(const Tally& other) {
  races_predicted += other.races_predicted;
  races_complete += other.races_complete;
  runners_complete += other.runners_complete;
  top_wins += other.top_wins;
  top_in_three += other.top_in_three;
  combination_hits += other.combination_hits;
  for (int k = 0; k < kMarkKinds; ++k) winner_marks[k] += other.winner_marks[k];
  chance_wins += other.chance_wins;
  chance_in_three += other.chance_in_three;
  chance_combinations += other.chance_combinations;
  brier += other.brier;
  chance_brier += other.chance_brier;
  for (int b = 0; b < kRateBands; ++b) {
    bands[b].runners += other.bands[b].runners;
    bands[b].predicted += other.bands[b].predicted;
    bands[b].winners += other.bands[b].winners;
  }
}

void tally_race(Tally& t, const rows::PredictedRace& race, std::span<const RunnerResult> results) {
  ++t.races_predicted;
  const int n = race.runner_count;
  if (n < 2 || static_cast<int>(results.size()) < n) return;
  for (int i = 0; i < n; ++i)
    if (results[i].finding != Finding::finished && results[i].finding != Finding::did_not_finish) return;
  ++t.races_complete;
  t.runners_complete += n;

  // Finishing position of runner r (from 1), 0 when it did not finish.
  auto placed = [&](int runner) { return results[runner - 1].finding == Finding::finished ? results[runner - 1].position : 0; };
  const RaceOutcome& outcome = race.outcome;

  const int top = placed(outcome.ranking.order[0]);
  if (top == 1) ++t.top_wins;
  if (top >= 1 && top <= 3) ++t.top_in_three;

  std::array<bool, kMarkKinds> won{};
  for (int r = 1; r <= n; ++r)
    if (placed(r) == 1) won[mark_kind(outcome.ranking.rank[r - 1])] = true;
  for (int k = 0; k < kMarkKinds; ++k) t.winner_marks[k] += won[k] ? 1 : 0;

  // A combination hits when its two runners are the first and the second, or dead-heated for first.
  std::set<std::pair<int, int>> pairs;
  bool hit = false;
  for (const auto& pair : race.combinations) {
    if (pair[0] < 1 || pair[1] < 1 || pair[0] == pair[1]) continue;
    pairs.insert({pair[0], pair[1]});
    int a = placed(pair[0]), b = placed(pair[1]);
    if ((a == 1 && b == 2) || (a == 2 && b == 1) || (a == 1 && b == 1)) hit = true;
  }
  if (hit) ++t.combination_hits;

  const double runners = n;
  t.chance_wins += 1.0 / runners;
  t.chance_in_three += std::min(3.0, runners) / runners;
  t.chance_combinations += static_cast<double>(pairs.size()) / (runners * (runners - 1) / 2);

  for (int r = 1; r <= n; ++r) {
    const float rate = outcome.place_rates[r - 1][0];
    const double won_race = placed(r) == 1 ? 1.0 : 0.0;
    t.brier += (rate - won_race) * (rate - won_race);
    t.chance_brier += (1.0 / runners - won_race) * (1.0 / runners - won_race);
    RateBand& band = t.bands[rate_band(rate)];
    ++band.runners;
    band.predicted += rate;
    band.winners += static_cast<int>(won_race);
  }
}

}  // namespace pavu::backtest
