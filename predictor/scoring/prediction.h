// The scoring side of a prediction run: the betting file and betting text when the run starts, and for
// every loaded race its ratings, overall scores, ranking, place rates, betting line, marks and report
// block. score_race scores one race, PredictorScoring is what the run frame calls for every race, and
// run_prediction (the frame with this scoring) is the one entry point for the predictor's windows and the
// command-line tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/day_lock.h"
#include "common/text_file.h"

#include "predictor/race/prediction_frame.h"
#include "predictor/race/race_data.h"
#include "predictor/race/run_environment.h"
#include "predictor/scoring/betting.h"
#include "predictor/scoring/race_outcome.h"
#include "predictor/scoring/random_source.h"
#include "predictor/scoring/report.h"

namespace pavu {

// Ratings → overall scores → ranking → place rates → marks of one loaded race, without output. Empty
// when the race is not predicted (today's track text is neither turf nor dirt).
std::optional<RaceOutcome> score_race(const LoadedRace& race, RandomSource& random);

// Output folder + "K" + meeting code + ".003", and + "S" + meeting code + ".SHO".
std::string betting_file_path(const RunContext& run);
std::string report_file_path(const RunContext& run);

// Told of every race the scoring predicts, with what it worked out for it, once its betting line and
// report block are written. The command-line tools keep the numbers of a run this way.
class ScoredRaceObserver {
 public:
  virtual ~ScoredRaceObserver() = default;
  virtual void race_scored(const LoadedRace& race, const RaceOutcome& outcome, const Combinations& combinations) = 0;
};

// Whether the scoring writes the betting file, the report file and the two texts, or only works the
// races out for an observer.
enum class ScoringOutput { files_and_texts, none };

class PredictorScoring : public RaceScoring {
 public:
  explicit PredictorScoring(RandomSource& random, ScoringOutput output = ScoringOutput::files_and_texts,
                             ScoredRaceObserver* observer = nullptr)
      : random_(random), output_(output), observer_(observer) {}
  // A run that stopped part of the way (a failure, memory running out) is not left in the report file:
  // the blocks it appended are removed, so that the file holds whole runs only; the betting file keeps
  // the lines it has, as it was recreated at the start.
  ~PredictorScoring() override;
  PredictorScoring(const PredictorScoring&) = delete;
  PredictorScoring& operator=(const PredictorScoring&) = delete;

  // Locks the day's betting file for the rest of the run (DayLock: another run of the same day into the
  // same folder fails here with FileError). The file is emptied and given its header, and the betting
  // text set, when the first race is written; a run that predicts no race sets the text at its end and
  // leaves the file as it was.
  void start_run(const RunContext& run) override;
  // Appends the race's betting line and report block to the files and to the two texts. A race whose
  // track is neither turf nor dirt writes nothing and is marked passed over, so the run goes on through
  // the next-race step. A failed write throws FileError and so stops the run.
  void predict_race(const RunContext& run, LoadedRace& race) override;
  // Closes the two files, which stay open for the whole run; a failure the system reports only now
  // throws FileError.
  void finish_run(const RunContext& run) override;

 private:
  void write_race(const RunContext& run, const LoadedRace& race, const RaceOutcome& outcome,
                  const Combinations& combinations);

  RandomSource& random_;
  ScoringOutput output_;
  ScoredRaceObserver* observer_;
  // Open from the start of the run (the betting file, which holds the day's lock) or from the first race
  // written (the report file), until the end of the run or until this scoring is destroyed.
  void leave_unwritten_betting_file();

  // The day's lock on the betting file until the first race is written to it; then the file.
  std::optional<DayLock> day_lock_;
  std::string betting_path_, betting_header_, betting_text_header_;
  std::optional<OutputTextFile> betting_file_, report_file_;
  std::filesystem::path report_name_;  // the report file's system name, to cut back on an interrupt
  std::string piece_;  // the line or block being written, its room kept from race to race
  ReportBlock block_;  // the race's report block, its room kept from race to race
};

// Performs the whole prediction run for the environment's selected meeting day and returns how many
// races it predicted. The place-rate draws are seeded from the clock, or from seed and the day's meeting
// code when a seed is given, so that the run repeats exactly and the day draws the same whatever other
// days are run with it. Throws FileError when a data file is missing or short or an output file cannot
// be written, UnreadableDay when no race was predicted because the day's lines cannot be read.
int run_prediction(RunEnvironment& env, std::optional<std::uint32_t> seed,
                    ScoringOutput output = ScoringOutput::files_and_texts, ScoredRaceObserver* observer = nullptr);

}  // namespace pavu
