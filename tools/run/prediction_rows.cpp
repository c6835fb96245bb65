#include "tools/run/prediction_rows.h"

#include "common/meeting_code.h"

namespace pavu::rows {

void PredictedRaceRecorder::race_scored(const LoadedRace& race, const RaceOutcome& outcome,
                                        const Combinations& combinations) {
  PredictedRace& predicted = races_.emplace_back();
  predicted.number = race.number;
  predicted.summary = race.summary;
  predicted.runner_count = race.runner_count;
  for (int i = 0; i < race.runner_count; ++i) predicted.horse_names[i] = race.runners[i].horse_name;
  predicted.combinations = combinations;
  predicted.outcome = outcome;
}

PredictedDay predict_meeting_day(RunEnvironment& env, std::optional<std::uint32_t> seed, bool write_outputs) {
  PredictedRaceRecorder recorder;
  run_prediction(env, seed, write_outputs ? ScoringOutput::files_and_texts : ScoringOutput::none, &recorder);
  PredictedDay day;
  day.day_text = env.selected_meeting_day();
  day.meeting_code = meeting_code_of_day_text(day.day_text);
  day.races = std::move(recorder.races());
  return day;
}

}  // namespace pavu::rows
