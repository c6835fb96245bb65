/*
 * Scores predicted races against their results and keeps the outcome as plain sums, so that
 * tallies of different groups can be merged by addition. tally_race first has race_sample check
 * that the race is complete, and works out its scores once if it is. It then hands the race to
 * count_race for each tally, which counts hits, chance figures, Brier sums and probability bands.
 * The band functions choose a runner's slot, their labels name it, and share_interval later turns
 * a band's counts into a range for its share.
 */
#include "tools/backtest/backtest_tally.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "predictor/scoring/ranking.h"
#include "predictor/scoring/summary_fields.h"
#include "predictor/scoring/track_surface.h"

namespace pavu::backtest {

namespace {

// The first rank of each mark kind.
constexpr std::array<int, kMarkKinds> kFirstRankOfKind = {1, 2, 3, 4, 6, 7};

}  // namespace

// Compares mark strings and returns the first kind whose mark is the same. A rank whose mark
// equals none of them falls into the last kind, so the result is a valid index into winner_marks
// for any rank that prediction_mark accepts.
int mark_kind(int rank) {
  // The kinds follow the predictor's own marks, so that a change there shows here.
  const std::string& mark = prediction_mark(rank);
  for (int kind = 0; kind < kMarkKinds; ++kind)
    if (mark == mark_of_kind(kind)) return kind;
  return kMarkKinds - 1;
}

const std::string& mark_of_kind(int kind) { return prediction_mark(kFirstRankOfKind[static_cast<std::size_t>(kind)]); }

// Band 0 is kept for a rate of zero, so the clamp starts at 1: 0.25 gives band 2, 0.05 is lifted
// from 0 to 1, and 1.0 gives 10, which is brought down to 9.
int rate_band(float rate) {
  // Written as a negated comparison so that NaN also goes to band 0 and doesn't reach the cast to
  // int, which is undefined for it.
  if (!(rate > 0)) return 0;
  return std::clamp(static_cast<int>(static_cast<double>(rate) * 10.0), 1, kRateBands - 1);
}

std::string rate_band_label(int band) {
  if (band == 0) return "0%";
  // The last band also holds a rate of exactly 1, hence "90-100%" where the pattern below would
  // give "90-99%".
  if (band == kRateBands - 1) return std::to_string(band * 10) + "-100%";
  return std::to_string(band * 10) + "-" + std::to_string(band * 10 + 9) + "%";
}

// Unlike rate_band, small positive values stay in band 0: 0.05 gives 0 here and 1 there. The upper
// clamp puts 1.0 into band 9.
int probability_band(double probability) {
  if (!(probability > 0)) return 0;
  return std::clamp(static_cast<int>(probability * 10.0), 0, kRateBands - 1);
}

std::string probability_band_label(int band) {
  if (band == kRateBands - 1) return std::to_string(band * 10) + "-100%";
  return std::to_string(band * 10) + "-" + std::to_string(band * 10 + 9) + "%";
}

double share(double count, double whole) { return whole > 0 ? count / whole : 0.0; }

// An empty band says nothing about its share, so it gets the full range 0 to 1, which also avoids
// dividing by zero. With 0 winners among 10 runners the interval is 0 to about 0.28, so a band
// without winners still shows its uncertainty.
ShareInterval share_interval(const RateBand& band) {
  if (band.runners == 0) return {0, 1};
  constexpr double z = 1.959963984540054;  // the normal distribution's 97.5 % point
  const double n = band.runners, p = band.winners / n, z2 = z * z;
  const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n);
  // Rounding can push a bound just past 0 or 1, so both are cut to the range of a share.
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Every field is a sum or a count, which is why merging is plain addition and averages are taken
// only afterwards. A field added to Tally has to be added here as well, or merged tallies lose it.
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
  auto add_bands = [](std::array<RateBand, kRateBands>& to, const std::array<RateBand, kRateBands>& from) {
    for (int b = 0; b < kRateBands; ++b) {
      to[b].runners += from[b].runners;
      to[b].predicted += from[b].predicted;
      to[b].winners += from[b].winners;
    }
  };
  add_bands(bands, other.bands);
  win_scores.add(other.win_scores);
  top_three_scores.add(other.top_three_scores);
  add_bands(chance_bands, other.chance_bands);
  add_bands(model_bands, other.model_bands);
  add_bands(top_three_rate_bands, other.top_three_rate_bands);
  add_bands(top_three_chance_bands, other.top_three_chance_bands);
  add_bands(top_three_model_bands, other.top_three_model_bands);
}

std::optional<model::RaceSample> race_sample(char course_digit, const rows::PredictedRace& race,
                                             std::span<const RunnerResult> results) {
  const int n = race.runner_count;
  // The loop below reads results[0] to results[n - 1] and writes the sample's slots of the same
  // index, so n is checked against both before anything is filled.
  if (n < 2 || n > kMaxRunners || static_cast<int>(results.size()) < n) return std::nullopt;
  model::RaceSample sample;
  sample.course_digit = course_digit;
  // A track text that names no known surface is taken as turf.
  sample.surface = surface_of_track_text(summary::track_text(race.summary)).value_or(Surface::turf);
  sample.runner_count = n;
  sample.features = model::race_features(race.outcome, n);
  for (int i = 0; i < n; ++i) {
    if (results[i].finding != Finding::finished && results[i].finding != Finding::did_not_finish) return std::nullopt;
    // Position 0 stands for a runner that started but did not finish, as in count_race.
    sample.positions[i] = results[i].finding == Finding::finished ? results[i].position : 0;
    sample.win_rates[i] = race.outcome.place_rates[i][0];
    sample.top_three_rates[i] = race.outcome.place_rates[i][0] + race.outcome.place_rates[i][1] + race.outcome.place_rates[i][2];
  }
  return sample;
}

namespace {

// The scores of the simulation's rates, 1/n and the model's for one race whose every result was found.
struct RaceScores {
  model::ScoreTriple win, top_three;
};

// Counts one race into one tally; scores, when the race is complete, are its scores.
void count_race(Tally& t, const rows::PredictedRace& race, std::span<const RunnerResult> results,
                const RaceScores* scores) {
  // Counted before the checks, so races_predicted also includes races that the returns below leave
  // out of all other figures.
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

  // ranking.order holds runner numbers from 1, best first, while ranking.rank used below is
  // indexed by runner number minus 1.
  const int top = placed(outcome.ranking.order[0]);
  if (top == 1) ++t.top_wins;
  if (top >= 1 && top <= 3) ++t.top_in_three;

  // Flags rather than counts: when two runners of the same mark dead-heat for first, the race
  // counts once for that mark, and when their marks differ it counts once for each.
  std::array<bool, kMarkKinds> won{};
  for (int r = 1; r <= n; ++r)
    if (placed(r) == 1) won[mark_kind(outcome.ranking.rank[r - 1])] = true;
  for (int k = 0; k < kMarkKinds; ++k) t.winner_marks[k] += won[k] ? 1 : 0;

  // A combination hits when its two runners are the first and the second, or dead-heated for first.
  std::set<std::pair<int, int>> pairs;
  bool hit = false;
  for (const auto& pair : race.combinations) {
    // A pair with a number below 1 or with the same runner twice is no combination; skipping it
    // also keeps placed() from reading before the start of results.
    if (pair[0] < 1 || pair[1] < 1 || pair[0] == pair[1]) continue;
    pairs.insert({pair[0], pair[1]});
    int a = placed(pair[0]), b = placed(pair[1]);
    if ((a == 1 && b == 2) || (a == 2 && b == 1) || (a == 1 && b == 1)) hit = true;
  }
  if (hit) ++t.combination_hits;

  const double runners = n;
  t.chance_wins += 1.0 / runners;
  t.chance_in_three += std::min(3.0, runners) / runners;
  // Four different pairs in a race of 10 runners cover 4 of 45, so 0.089 is added. The check for n
  // < 2 above keeps the divisor from being 0.
  t.chance_combinations += static_cast<double>(pairs.size()) / (runners * (runners - 1) / 2);

  for (int r = 1; r <= n; ++r) {
    const float rate = outcome.place_rates[r - 1][0];
    const double won_race = placed(r) == 1 ? 1.0 : 0.0;
    t.brier += (rate - won_race) * (rate - won_race);
    // With 4 runners and one winner, the rate 1/n adds 0.75² + 3 × 0.25² = 0.75 for the race. The
    // sums are per runner, so they are averaged over runners_complete, not over races.
    t.chance_brier += (1.0 / runners - won_race) * (1.0 / runners - won_race);
    RateBand& band = t.bands[rate_band(rate)];
    ++band.runners;
    band.predicted += rate;
    band.winners += static_cast<int>(won_race);
  }

  // The scores side by side; the model's only when the race holds its chances.
  if (!scores) return;
  const model::ScoreTriple& win = scores->win;
  const model::ScoreTriple& top_three = scores->top_three;
  t.win_scores.rates.add(win.rates);
  t.win_scores.chance.add(win.chance);
  t.top_three_scores.rates.add(top_three.rates);
  t.top_three_scores.chance.add(top_three.chance);
  auto count_in_band = [](std::array<RateBand, kRateBands>& bands, double p, bool happened) {
    RateBand& band = bands[static_cast<std::size_t>(probability_band(p))];
    ++band.runners;
    band.predicted += p;
    band.winners += happened ? 1 : 0;
  };
  const double in_three = std::min(3.0, runners) / runners;
  for (int r = 1; r <= n; ++r) {
    const bool won_race = placed(r) == 1, in_first_three = placed(r) >= 1 && placed(r) <= 3;
    const auto& rates = outcome.place_rates[r - 1];
    count_in_band(t.chance_bands, 1.0 / runners, won_race);
    // The three rates are floats whose sum can come out slightly above 1, so it is capped.
    count_in_band(t.top_three_rate_bands, std::min(1.0, static_cast<double>(rates[0] + rates[1] + rates[2])),
                  in_first_three);
    count_in_band(t.top_three_chance_bands, in_three, in_first_three);
    // The bands of the rates and of 1/n are filled even without the model's chances, so the
    // model's bands may cover fewer runners than the others.
    if (!race.chances) continue;
    count_in_band(t.model_bands, race.chances->win[r - 1], won_race);
    count_in_band(t.top_three_model_bands, race.chances->top_three[r - 1], in_first_three);
  }
  if (!race.chances) return;
  t.win_scores.model.add(win.model);
  t.top_three_scores.model.add(top_three.model);
}

}  // namespace

void tally_race(std::span<Tally* const> tallies, const rows::PredictedRace& race, std::span<const RunnerResult> results) {
  // The scores are worked out once for all the tallies: they take logarithms of every runner's rates.
  std::optional<RaceScores> scores;
  if (std::optional<model::RaceSample> sample = race_sample('\0', race, results)) {
    scores.emplace();
    // A race without chances is scored with empty ones just to get the figures for the rates and
    // 1/n; count_race leaves the model's part of such a race out.
    model::add_race_to_scores(*sample, race.chances.value_or(model::RaceChances{}), scores->win, scores->top_three);
  }
  for (Tally* tally : tallies) count_race(*tally, race, results, scores ? &*scores : nullptr);
}

void tally_race(Tally& tally, const rows::PredictedRace& race, std::span<const RunnerResult> results) {
  Tally* const one[] = {&tally};
  tally_race(one, race, results);
}

}  // namespace pavu::backtest
