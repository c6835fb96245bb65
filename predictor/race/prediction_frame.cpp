#include "predictor/race/prediction_frame.h"

#include "common/data_file_names.h"
#include "common/meeting_code.h"
#include "predictor/race/race_files.h"
#include "predictor/race/race_selection.h"
#include "predictor/race/time_score.h"
#include "predictor/race/unreadable_day.h"

namespace pavu {

int run_prediction_frame(RunEnvironment& env, RaceScoring& scoring) {
  // Let the windows just hidden leave the screen before the long computation.
  env.pause();
  env.clear_report_text();
  env.hide_result();
  env.pause();

  const std::string meeting_day = env.selected_meeting_day();
  const std::string meeting_code = meeting_code_of_day_text(meeting_day);
  const std::string course_name = split_meeting_day_text(meeting_day).course_name;
  RunContext run{env, meeting_code, env.data_folder() + race_card_file_name(meeting_code),
                 env.data_folder() + horse_record_file_name(meeting_code), {}};
  run.race_list = read_race_list(run.race_card_path, course_name);
  scoring.start_run(run);

  HorseRecordFile horse_records(run.horse_record_path);
  const int race_count = static_cast<int>(run.race_list.summaries.size());
  // Each pass is one next-race step: the race's tables start cleared, and a race that is not to be
  // predicted simply goes on to the next one.
  int predicted = 0;
  for (int r = 1; r <= race_count; ++r) {
    LoadedRace race;
    if (!load_race(run.race_list, r, horse_records, race)) continue;
    if (!compute_time_scores(race)) continue;
    scoring.predict_race(run, race);
    if (!race.passed_over) ++predicted;
    // After the last race is written the run ends at once; only the next-race step pauses before the end.
    if (r == race_count && !race.passed_over) {
      scoring.finish_run(run);
      env.reveal_result();
      return predicted;
    }
  }
  // Every race passed over: by the predictor's own rules, or because the lines cannot be read, which is
  // a failure of the day's files and not a day without races.
  if (predicted == 0) require_readable_day(run.race_card_path, run.horse_record_path, meeting_day);
  env.pause();
  scoring.finish_run(run);
  env.reveal_result();
  return predicted;
}

}  // namespace pavu
