/*
 * Turns a scoring run into records that outlive it. The recorder copies each race as it is scored,
 * and predict_meeting_day moves those copies into a day labelled from the environment's selected
 * day. add_model_chances works on such a finished day, taking its inputs from the stored outcome,
 * summary and meeting code, so it comes after the run.
 */
#include "tools/run/prediction_rows.h"

#include "common/meeting_code.h"
#include "common/sjis.h"
#include "predictor/scoring/summary_fields.h"
#include "predictor/scoring/track_surface.h"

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

void add_model_chances(PredictedDay& day, const model::ChanceModel& model) {
  // The seventh character names the course: 9612155 gives '5'. A code of any other length gives
  // '\0'.
  const char course_digit = day.meeting_code.size() == 7 ? day.meeting_code[6] : '\0';
  for (PredictedRace& race : day.races) {
    // Predicted races are all on turf or dirt.
    const Surface surface = surface_of_track_text(summary::track_text(race.summary)).value_or(Surface::turf);
    try {
      race.chances = model::model_chances(model, course_digit, surface,
                                          model::race_features(race.outcome, race.runner_count), race.runner_count);
    } catch (const model::NonFiniteNumber& error) {
      // The rethrown error names the day and race, in UTF-8 like other messages. Races before this
      // one keep their chances; this one and later ones are not assigned any.
      throw model::NonFiniteNumber(sjis_to_utf8(day.day_text) + " race " + std::to_string(race.number) + ": " +
                                   error.what());
    }
  }
}

}  // namespace pavu::rows
