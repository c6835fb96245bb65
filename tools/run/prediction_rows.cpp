#include "tools/run/prediction_rows.h"

#include "common/meeting_code.h"
#include "predictor/scoring/summary_fields.h"

namespace pavu::rows {

RecordingPrediction::RecordingPrediction(RandomSource& random, bool write_outputs) : random_(random), replay_(random) {
  if (write_outputs) writer_.emplace(replay_);
}

void RecordingPrediction::start_run(const RunContext& run) {
  if (writer_) writer_->start_run(run);
}

void RecordingPrediction::predict_race(const RunContext& run, LoadedRace& race) {
  replay_ = random_;
  std::optional<RaceOutcome> outcome = score_race(race, random_);
  if (writer_) writer_->predict_race(run, race);
  if (!outcome) {
    race.passed_over = true;
    return;
  }
  PredictedRace& predicted = races_.emplace_back();
  predicted.number = race.number;
  predicted.summary = race.summary;
  predicted.runner_count = race.runner_count;
  for (int i = 0; i < race.runner_count; ++i) predicted.horse_names[i] = race.runners[i].horse_name;
  predicted.combinations = betting_combinations(summary::course_name(race.summary), outcome->ranking);
  predicted.outcome = std::move(*outcome);
}

PredictedDay predict_meeting_day(RunEnvironment& env, std::optional<std::uint32_t> seed, bool write_outputs) {
  RandomSource random = seed ? RandomSource(*seed) : RandomSource::from_clock();
  RecordingPrediction recording(random, write_outputs);
  perform_prediction_run(env, recording);
  PredictedDay day;
  day.day_text = env.selected_meeting_day();
  day.meeting_code = meeting_code_of_day_text(day.day_text);
  day.races = std::move(recording.races());
  return day;
}

}  // namespace pavu::rows
