#include "predictor/scoring/ratings.h"

#include <algorithm>
#include <cmath>

#include "predictor/scoring/summary_fields.h"
#include "predictor/scoring/track_surface.h"

namespace pavu {

namespace {

// Past race 1 (the most recent) counts most; race 5 keeps its score.
constexpr std::array<float, kMaxPastRaces> kRecencyWeights = {1.3f, 1.25f, 1.2f, 1.15f, 1.0f};
constexpr float kScale = 10.0f;
constexpr float kBase = 50.0f;
constexpr float kRecordRating = 60.0f;

// A runner's weighted time scores on one surface.
struct SurfaceRecord {
  int count = 0;
  float sum = 0.0f;
  float best = 0.0f;  // the largest of its own scores; 0 while it has none

  void add(float score) {
    best = count == 0 ? score : std::max(best, score);
    ++count;
    sum += score;
  }
};

// The field's fallbacks for runners without a race on a surface.
struct FieldMeans {
  float best = 0.0f;  // over runners that have a race on the surface
  float run = 0.0f;   // over every past race on the surface
};

FieldMeans field_means(const std::array<SurfaceRecord, kMaxRunners>& records, int n) {
  float best_sum = 0.0f, run_sum = 0.0f;
  int runners_with_races = 0, races = 0;
  for (int i = 0; i < n; ++i) {
    if (records[i].count != 0) {
      best_sum += records[i].best;
      ++runners_with_races;
    }
    run_sum += records[i].sum;
    races += records[i].count;
  }
  FieldMeans means;
  if (best_sum != 0.0f && runners_with_races != 0) means.best = best_sum / static_cast<float>(runners_with_races);
  if (run_sum != 0.0f && races != 0) means.run = run_sum / static_cast<float>(races);
  return means;
}

float raw_best(const SurfaceRecord& record, const FieldMeans& means) {
  return (record.count == 0 ? means.best : record.best) * kScale + kBase;
}

// The test is on the sum: a runner whose scores add up to exactly 0 takes the field's mean run.
float raw_average(const SurfaceRecord& record, const FieldMeans& means) {
  return (record.sum == 0.0f ? means.run : record.sum / static_cast<float>(record.count)) * kScale + kBase;
}

// Popularity and stability of one runner before standardisation. A past race without a popularity
// order (0, blank or negative in the file) would divide by zero, so it takes no part in either term nor
// in their divisor; `counted` says how many races did.
struct PlacingTerms {
  float popularity = 0.0f;
  float stability = 0.0f;
  int counted = 0;
};

PlacingTerms placing_terms(const Runner& runner, int past_races) {
  constexpr float kStabilityScale = 100.0f;
  constexpr float kHalf = 2.0f;
  float popularity_sum = 0.0f, stability_sum = 0.0f;
  int counted = 0;
  for (int j = 0; j < past_races; ++j) {
    const PastRace& past = runner.past[j];
    float popularity_order = past.popularity_order;
    // A race without a finishing position counts as finished in mid-field.
    float finishing_position = past.finishing_position < 1.0f ? past.runners / kHalf : past.finishing_position;
    float placing = finishing_position + popularity_order;
    if (!(popularity_order >= 1.0f) || !(placing > 0.0f)) continue;
    popularity_sum += past.runners / popularity_order;
    stability_sum += kStabilityScale / placing;
    ++counted;
  }
  PlacingTerms terms;
  terms.counted = counted;
  if (counted != 0) {
    terms.popularity = popularity_sum / static_cast<float>(counted);
    terms.stability = stability_sum / static_cast<float>(counted);
  }
  return terms;
}

bool all_equal(std::span<const float> values) {
  return std::all_of(values.begin(), values.end(), [&](float v) { return v == values.front(); });
}

// The same standardisation in double precision, for values so large that their squares overflow a float.
void standardise_wide(std::span<float> values) {
  double n = static_cast<double>(values.size());
  double sum = 0.0;
  for (float v : values) sum += v;
  double mean = sum / n;
  double squares = 0.0;
  for (float v : values) squares += (v - mean) * (v - mean);
  double spread = std::sqrt(squares / n);
  if (spread == 0.0 || !std::isfinite(spread)) spread = 10.0;
  for (float& v : values) v = static_cast<float>((v - mean) / spread * 10.0 + 50.0);
}

}  // namespace

void standardise(std::span<float> values) {
  if (values.empty()) return;
  // A float sum of equal values can leave a tiny spread; equal values stand exactly at the middle.
  if (all_equal(values)) {
    std::fill(values.begin(), values.end(), kBase);
    return;
  }
  float n = static_cast<float>(values.size());
  float sum = 0.0f;
  for (float v : values) sum += v;
  float mean = sum / n;
  float squares = 0.0f;
  for (float v : values) {
    float deviation = v - mean;
    squares += deviation * deviation;
  }
  float spread = std::sqrt(squares / n);
  if (!std::isfinite(mean) || !std::isfinite(spread)) {
    standardise_wide(values);
    return;
  }
  if (spread == 0.0f) spread = kScale;
  for (float& v : values) v = (v - mean) / spread * kScale + kBase;
}

RatingTable raw_ratings(const LoadedRace& race) {
  const int n = std::clamp(race.runner_count, 0, kMaxRunners);
  std::array<SurfaceRecord, kMaxRunners> turf{}, dirt{};
  std::array<int, kMaxRunners> past_races{};
  for (int i = 0; i < n; ++i) {
    const Runner& runner = race.runners[i];
    past_races[i] = std::clamp(runner.past_race_count, 0, kMaxPastRaces);
    for (int j = 0; j < past_races[i]; ++j) {
      const PastRace& past = runner.past[j];
      float weighted = past.time_score * kRecencyWeights[j];
      (surface_of(past.track_code) == Surface::turf ? turf[i] : dirt[i]).add(weighted);
    }
  }

  RatingTable table;
  table.runner_count = n;
  const FieldMeans turf_means = field_means(turf, n), dirt_means = field_means(dirt, n);
  const bool turf_today = surface_of_track_text(summary::track_text(race.summary)) == Surface::turf;
  const float today_weight = 0.7f, other_weight = 0.3f;
  for (int i = 0; i < n; ++i) {
    table[Rating::turf_best][i] = raw_best(turf[i], turf_means);
    table[Rating::dirt_best][i] = raw_best(dirt[i], dirt_means);
    float turf_average = raw_average(turf[i], turf_means);
    float dirt_average = raw_average(dirt[i], dirt_means);
    table[Rating::turf_average][i] = turf_average;
    table[Rating::dirt_average][i] = dirt_average;
    table[Rating::surface][i] = turf_today ? today_weight * turf_average + other_weight * dirt_average
                                           : other_weight * turf_average + today_weight * dirt_average;
  }

  // A runner none of whose past races has a popularity order takes the mean of the runners that have
  // one, as a runner without races on a surface takes the field's mean for that surface.
  std::array<PlacingTerms, kMaxRunners> placings{};
  float popularity_sum = 0.0f, stability_sum = 0.0f;
  int runners_with_placings = 0;
  for (int i = 0; i < n; ++i) {
    placings[i] = placing_terms(race.runners[i], past_races[i]);
    if (placings[i].counted == 0) continue;
    popularity_sum += placings[i].popularity;
    stability_sum += placings[i].stability;
    ++runners_with_placings;
  }
  float popularity_mean = 0.0f, stability_mean = 0.0f;
  if (runners_with_placings != 0) {
    popularity_mean = popularity_sum / static_cast<float>(runners_with_placings);
    stability_mean = stability_sum / static_cast<float>(runners_with_placings);
  }
  for (int i = 0; i < n; ++i) {
    bool counted = placings[i].counted != 0;
    table[Rating::popularity][i] = counted ? placings[i].popularity : popularity_mean;
    table[Rating::stability][i] = counted ? placings[i].stability : stability_mean;
  }

  return table;
}

RatingTable rate_runners(const LoadedRace& race) {
  RatingTable table = raw_ratings(race);
  const int n = table.runner_count;
  for (Rating rating : {Rating::turf_best, Rating::dirt_best, Rating::turf_average, Rating::dirt_average,
                        Rating::surface, Rating::popularity, Rating::stability}) {
    standardise(std::span<float>(table[rating].data(), static_cast<std::size_t>(n)));
  }
  std::fill_n(table[Rating::record].begin(), n, kRecordRating);
  return table;
}

}  // namespace pavu
