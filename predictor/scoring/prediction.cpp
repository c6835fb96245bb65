#include "predictor/scoring/prediction.h"

#include "common/meeting_code.h"
#include <unistd.h>

#include "common/interrupt_cleanup.h"
#include "common/text_file.h"
#include "predictor/scoring/report.h"
#include "predictor/scoring/summary_fields.h"

namespace pavu {

namespace {

std::string_view race_one_summary(const RunContext& run) {
  return run.race_list.summaries.empty() ? std::string_view() : std::string_view(run.race_list.summaries.front());
}

}  // namespace

std::optional<RaceOutcome> score_race(const LoadedRace& race, RandomSource& random) {
  RaceOutcome outcome;
  outcome.ratings = rate_runners(race);
  std::optional<RunnerScores> scores = score_runners(race, outcome.ratings);
  if (!scores) return std::nullopt;
  outcome.scores = std::move(*scores);
  const std::span<const float> overall(outcome.scores.overall.data(),
                                       static_cast<std::size_t>(outcome.scores.runner_count));
  outcome.ranking = rank_runners(overall);
  outcome.place_rates = simulate_place_rates(overall, random);
  for (int i = 0; i < outcome.ranking.runner_count; ++i)
    outcome.prediction_marks[i] = prediction_mark(outcome.ranking.rank[i]);
  return outcome;
}

std::string betting_file_path(const RunContext& run) {
  return run.env.output_folder() + "K" + run.meeting_code + ".003";
}

std::string report_file_path(const RunContext& run) {
  return run.env.output_folder() + "S" + run.meeting_code + ".SHO";
}

void PredictorScoring::start_run(const RunContext& run) {
  if (output_ == ScoringOutput::none) return;
  const std::string line = meeting_line(race_one_summary(run));
  report_file_.reset();
  betting_file_.reset();
  // The lock first: the file is emptied only by the run that holds it. The betting file is written
  // through the lock's own descriptor, so that it is opened once, and the lock lasts until it is closed.
  // It is emptied and given its header only when the first race is predicted: a run that predicts no
  // race leaves the file as it was (or takes away the one it made), never a bare header.
  betting_path_ = betting_file_path(run);
  day_lock_.emplace(betting_path_);
  betting_header_ = betting_file_header(line);
  betting_text_header_ = betting_text_header(line);
}

PredictorScoring::~PredictorScoring() {
  // The report first, while the betting file still holds the day's lock.
  if (report_file_) {
    report_file_->abandon();
    keep_length_on_interrupt(report_name_);
    keep_on_interrupt(report_name_);
  }
  leave_unwritten_betting_file();
}

void PredictorScoring::leave_unwritten_betting_file() {
  if (!day_lock_) return;
  // Still holding the lock, so that no other run has the file yet.
  if (day_lock_->created()) ::unlink(os_name(betting_path_).c_str());
  day_lock_.reset();
}

void PredictorScoring::finish_run(const RunContext& run) {
  // A run without a predicted race shows the header all the same, and leaves the file as it was.
  if (output_ == ScoringOutput::files_and_texts && !betting_file_) run.env.set_betting_text(betting_text_header_);
  // The betting file last: closing it ends the day's lock, which keeps another run of the day from
  // appending to the report file before it is closed.
  if (report_file_) {
    report_file_->close();
    report_file_.reset();
    keep_length_on_interrupt(report_name_);
    keep_on_interrupt(report_name_);
  }
  if (betting_file_) betting_file_->close();
  leave_unwritten_betting_file();
}

void PredictorScoring::predict_race(const RunContext& run, LoadedRace& race) {
  std::optional<RaceOutcome> outcome = score_race(race, random_);
  if (!outcome) {
    race.passed_over = true;
    return;
  }

  const Combinations combinations = betting_combinations(summary::course_name(race.summary), outcome->ranking);
  if (output_ == ScoringOutput::files_and_texts) write_race(run, race, *outcome, combinations);
  if (observer_) observer_->race_scored(race, *outcome, combinations);
}

void PredictorScoring::write_race(const RunContext& run, const LoadedRace& race, const RaceOutcome& outcome,
                                   const Combinations& combinations) {
  // The report is opened before the betting file is emptied, so that a report name that is refused (a
  // link, a pipe, a folder) or cannot be opened leaves the day's earlier betting file as it was.
  if (!report_file_) {
    report_file_.emplace(report_file_path(run), OutputTextFile::Mode::append);
    // Ctrl-C or a closed pipe part of the way removes this run's blocks too.
    report_name_ = os_path(report_file_path(run));
    if (report_file_->created()) remove_on_interrupt(report_name_);
    else cut_back_on_interrupt(report_name_, report_file_->length_at_open());
  }
  if (!betting_file_) {
    betting_file_.emplace(betting_path_, day_lock_->release());
    day_lock_.reset();
    betting_file_->write(betting_header_);
    // The text holds what the file holds.
    run.env.set_betting_text(betting_text_header_);
  }
  write_combination_line(piece_, race.number, outcome.ranking, combinations);
  piece_.append("\r\n");
  betting_file_->write(piece_);
  piece_.resize(piece_.size() - 2);
  run.env.append_betting_line(piece_);

  write_report_block(block_, race_one_summary(run), race, outcome);
  report_file_->write(block_.file_text());
  run.env.append_report_lines(block_.window_text());
}

int run_prediction(RunEnvironment& env, std::optional<std::uint32_t> seed, ScoringOutput output,
                    ScoredRaceObserver* observer) {
  RandomSource random = seed ? RandomSource::for_day(*seed, meeting_code_of_day_text(env.selected_meeting_day()))
                             : RandomSource::from_clock();
  PredictorScoring scoring(random, output, observer);
  return run_prediction_frame(env, scoring);
}

}  // namespace pavu
